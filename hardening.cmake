# Hardening and reproducible builds, for the program and everything built with it.
#
# On Linux with GCC or Clang, the hardening flags are those Debian 12's
# dpkg-buildflags gives C++ with DEB_BUILD_MAINT_OPTIONS=hardening=+all, plus
# stack clash protection and, on x86-64, control-flow protection, as Debian's
# later releases add; written out here so that building needs no dpkg-dev. Another platform's toolchain gets a
# branch of its own below, with only what it supports; a platform without a
# branch builds as before.
#
# The sanitizer and fuzz builds stay as they are: fortified functions check
# memory themselves and hide those accesses from AddressSanitizer.

set(optimized $<CONFIG:Release,RelWithDebInfo,MinSizeRel>)
if((CMAKE_SYSTEM_NAME STREQUAL "Linux" OR MINGW) AND CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
  # Build folders are mapped out of what the compiler writes, so that the same
  # sources give the same binary wherever they are built. Debug builds keep the
  # real paths, for the debugger.
  add_compile_options(
    "$<${optimized}:-ffile-prefix-map=${PROJECT_SOURCE_DIR}=.>"
    "$<${optimized}:-ffile-prefix-map=${PROJECT_BINARY_DIR}=.>"
    -Wdate-time
  )
endif()

if(MINGW)
  # The linker stamps a Windows program's header with the time of the link;
  # without it, two builds of one commit differ in those bytes alone.
  add_link_options(LINKER:--no-insert-timestamp)
endif()

if(CMAKE_SYSTEM_NAME STREQUAL "Linux" AND CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
  if(NOT (POBBLEWICK_SANITIZE OR POBBLEWICK_FUZZ))
    # Position-independent executables, where the linker can make them, and
    # the libraries linked into them position-independent code.
    include(CheckPIESupported)
    check_pie_supported()
    set(CMAKE_POSITION_INDEPENDENT_CODE ON)
    # The libraries are all static and go only into executables, so they are
    # compiled as CMake compiles an executable's own files, not as for a
    # shared library: that code reaches its data and calls as a shared
    # library must, and cost bench/run.py's million-command script to
    # /dev/null 1.6 ns of CPU per command, 4 % (43.7 against 42.1 ms: medians
    # of 21 interleaved runs of each build under the benchmark's measure
    # helper on one core, 2027-01-03).
    set(CMAKE_CXX_COMPILE_OPTIONS_PIC "${CMAKE_CXX_COMPILE_OPTIONS_PIE}")
    add_compile_options(
      -fstack-protector-strong
      -fstack-clash-protection
      -Wformat
      -Werror=format-security
      # Fortified functions need the optimizer (glibc warns without it).
      "$<${optimized}:-U_FORTIFY_SOURCE;-D_FORTIFY_SOURCE=2>"
    )
    if(processor_is_x86_64)
      add_compile_options(-fcf-protection)
    endif()
    add_link_options(LINKER:-z,relro LINKER:-z,now)
  endif()
endif()
