# Cross-builds for 64-bit Windows with Debian's MinGW-w64 compilers (the
# POSIX-threads ones, which have std::thread), and runs what it builds, the
# tests among it, under Wine.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(mingw_triple x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${mingw_triple}-gcc-posix)
set(CMAKE_CXX_COMPILER ${mingw_triple}-g++-posix)
set(CMAKE_RC_COMPILER ${mingw_triple}-windres)

# Headers, libraries and packages of the target only; programs of the host.
set(CMAKE_FIND_ROOT_PATH /usr/${mingw_triple})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# The C and C++ runtimes and the threads library are linked in, so that the
# programs need none of MinGW's DLLs.
set(CMAKE_EXE_LINKER_FLAGS_INIT -static)

# Debian's wine64 package installs the 64-bit loader outside PATH. Programs
# run under it through run_under_wine.sh, which says why, with all that Wine
# writes in the build folder; the console test and the host-side tests run it
# in the process they start, as WINE_COMMAND.
find_program(WINE NAMES wine64 wine PATHS /usr/lib/wine)
find_program(SETARCH setarch)
if(WINE AND SETARCH)
  set(WINE_FOLDER ${CMAKE_BINARY_DIR}/wine)
  set(run_under_wine /bin/sh ${CMAKE_CURRENT_LIST_DIR}/run_under_wine.sh)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${run_under_wine} ${WINE_FOLDER} ${WINE})
  set(WINE_COMMAND ${run_under_wine} --in-this-process ${WINE_FOLDER} ${WINE})
endif()
