# The tests of windows/host_pipes: a project of their own, built with the
# host's compiler, whose tests are listed among this build's. They start the
# program under Wine as WINE_COMMAND does.
include(ExternalProject)
ExternalProject_Add(host_pipes
  SOURCE_DIR ${PROJECT_SOURCE_DIR}/windows/host_pipes
  BINARY_DIR ${CMAKE_CURRENT_BINARY_DIR}/host_pipes
  CMAKE_ARGS -DPOBBLEWICK_EXE=$<TARGET_FILE:pobblewick> -DPOBBLEWICK_WINE=${WINE}
             -DPOBBLEWICK_WINE_FOLDER=${WINE_FOLDER}
             -DCMAKE_COMPILE_WARNING_AS_ERROR=${CMAKE_COMPILE_WARNING_AS_ERROR}
  INSTALL_COMMAND ""
  BUILD_ALWAYS ON)

# CTest includes this file when it runs; the host project's list of tests is
# there only once that project is built.
set(host_pipes_tests ${CMAKE_CURRENT_BINARY_DIR}/host_pipes/CTestTestfile.cmake)
file(WRITE ${CMAKE_CURRENT_BINARY_DIR}/host_pipes_tests.cmake
  "if(EXISTS \"${host_pipes_tests}\")\n"
  "  include(\"${host_pipes_tests}\")\n"
  "else()\n"
  "  add_test(host_pipes_not_built host_pipes_not_built)\n"
  "endif()\n")
set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${CMAKE_CURRENT_BINARY_DIR}/host_pipes_tests.cmake)
