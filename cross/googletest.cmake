# GoogleTest for a build that is not for this machine: for Windows, for Linux
# on another processor, for the page (and for the host-side tests of the
# Windows build). A GoogleTest built for the target if there is one, else
# built here from the sources that Debian's googletest package installs; no
# prebuilt library of the system fits a WebAssembly program. The tests run
# under an emulator (Wine, qemu-user or Node), so there must be one.
if(CMAKE_CROSSCOMPILING AND NOT CMAKE_CROSSCOMPILING_EMULATOR)
  if(WIN32)
    message(FATAL_ERROR "The tests run under Wine (with setarch), which was not found: install "
                        "wine64, or configure with -DBUILD_TESTING=OFF to build only the program.")
  endif()
  message(FATAL_ERROR "The tests of a cross build run under CMAKE_CROSSCOMPILING_EMULATOR, and "
                      "there is none (the linux-ARCH presets look for qemu-user-static): install "
                      "it, or configure with -DBUILD_TESTING=OFF to build only the program.")
endif()

if(NOT EMSCRIPTEN)
  find_package(GTest QUIET)
endif()
if(NOT GTest_FOUND)
  set(POBBLEWICK_GOOGLETEST_SOURCE /usr/src/googletest
      CACHE PATH "GoogleTest's sources, built when no GoogleTest is found for the target")
  if(NOT EXISTS ${POBBLEWICK_GOOGLETEST_SOURCE}/CMakeLists.txt)
    message(FATAL_ERROR "No GoogleTest for the target, nor its sources in "
                        "${POBBLEWICK_GOOGLETEST_SOURCE}: install googletest.")
  endif()
  set(BUILD_GMOCK OFF CACHE BOOL "")
  set(INSTALL_GTEST OFF CACHE BOOL "")
  if(EMSCRIPTEN)
    # The page's tests run in one thread.
    set(gtest_disable_pthreads ON CACHE BOOL "")
  endif()
  # It names its targets GTest::gtest and GTest::gtest_main, as an installed one.
  add_subdirectory(${POBBLEWICK_GOOGLETEST_SOURCE} ${PROJECT_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
  # It builds with warnings of its own choosing (-Wall -Wshadow), and GCC 12
  # finds a false one in it for s390x. Its code is not ours to mend.
  target_compile_options(gtest PRIVATE -w)
  target_compile_options(gtest_main PRIVATE -w)
endif()
