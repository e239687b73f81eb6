# GoogleTest for a cross build, for Windows or for Linux on another processor
# (and for the host-side tests of the Windows build): a cross-built one if
# there is one, else built here from the sources that Debian's googletest
# package installs. A cross build's tests run under an emulator (Wine, or
# qemu-user), so there must be one.
if(CMAKE_CROSSCOMPILING AND NOT CMAKE_CROSSCOMPILING_EMULATOR)
  if(WIN32)
    message(FATAL_ERROR "The tests run under Wine (with setarch), which was not found: install "
                        "wine64, or configure with -DBUILD_TESTING=OFF to build only the program.")
  endif()
  message(FATAL_ERROR "The tests of a cross build run under CMAKE_CROSSCOMPILING_EMULATOR, and "
                      "there is none (the linux-ARCH presets look for qemu-user-static): install "
                      "it, or configure with -DBUILD_TESTING=OFF to build only the program.")
endif()

find_package(GTest QUIET)
if(NOT GTest_FOUND)
  set(POBBLEWICK_GOOGLETEST_SOURCE /usr/src/googletest
      CACHE PATH "GoogleTest's sources, built when no GoogleTest is found for the target")
  if(NOT EXISTS ${POBBLEWICK_GOOGLETEST_SOURCE}/CMakeLists.txt)
    message(FATAL_ERROR "No GoogleTest for the target, nor its sources in "
                        "${POBBLEWICK_GOOGLETEST_SOURCE}: install googletest.")
  endif()
  set(BUILD_GMOCK OFF CACHE BOOL "")
  set(INSTALL_GTEST OFF CACHE BOOL "")
  add_subdirectory(${POBBLEWICK_GOOGLETEST_SOURCE} ${PROJECT_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
endif()
