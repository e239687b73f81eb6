# GoogleTest for the WebAssembly build, compiled from the sources of Debian's
# googletest package: no prebuilt library of the system fits a wasm program.
set(POBBLEWICK_GOOGLETEST_SOURCE /usr/src/googletest CACHE PATH "GoogleTest's sources")
# No threads in these tests, and no Google Mock.
set(gtest_disable_pthreads ON CACHE BOOL "" FORCE)
set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
# It names its targets GTest::gtest and GTest::gtest_main, as an installed one.
add_subdirectory(${POBBLEWICK_GOOGLETEST_SOURCE} ${PROJECT_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
# Its code is not ours: no warnings from it.
target_compile_options(gtest PRIVATE -w)
target_compile_options(gtest_main PRIVATE -w)
