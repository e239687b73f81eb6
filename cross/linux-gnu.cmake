# Cross-builds for Linux on another processor with Debian's cross compilers
# (package g++-TRIPLET), and runs what it builds, the tests among it, under
# qemu-user (package qemu-user-static). The presets say which processor:
#   POBBLEWICK_TRIPLET  the GNU triplet, as in aarch64-linux-gnu
#   POBBLEWICK_QEMU     qemu's name for the processor, as in aarch64
#   CMAKE_SYSTEM_PROCESSOR  CMake's, as uname -m says it there
# and the names Debian and RPM give the architecture, for the packages.
set(CMAKE_SYSTEM_NAME Linux)
if(NOT POBBLEWICK_TRIPLET OR NOT POBBLEWICK_QEMU)
  message(FATAL_ERROR "Set POBBLEWICK_TRIPLET, POBBLEWICK_QEMU and CMAKE_SYSTEM_PROCESSOR, "
                      "or use one of the linux-ARCH presets.")
endif()
# CMake's test compilations read this file again, with only these passed on.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES POBBLEWICK_TRIPLET POBBLEWICK_QEMU)

set(CMAKE_CXX_COMPILER ${POBBLEWICK_TRIPLET}-g++)

# Headers, libraries and packages of the target only; programs of the host.
set(CMAKE_FIND_ROOT_PATH /usr/${POBBLEWICK_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# A foreign program runs by itself only where binfmt_misc hands it to qemu,
# which is not set up everywhere, so whatever starts one names the emulator,
# which finds the target's loader under -L. The target's libraries come first by
# LD_LIBRARY_PATH: the loader also reads the host's /etc/ld.so.cache, which
# on an x86-64 host with Debian's 32-bit libraries (libc6-i386) lists a libc
# of another build than the cross loader's, and the two together hang a
# forked child.
find_program(POBBLEWICK_QEMU_PROGRAM qemu-${POBBLEWICK_QEMU}-static)
if(POBBLEWICK_QEMU_PROGRAM)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${POBBLEWICK_QEMU_PROGRAM} -L /usr/${POBBLEWICK_TRIPLET}
      -E LD_LIBRARY_PATH=/usr/${POBBLEWICK_TRIPLET}/lib)
endif()
