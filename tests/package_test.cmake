# Builds the Debian package as the `debian` preset does, into a scratch
# folder, and checks its contents and fields, then runs the packaged program.
#
#   cmake -DSOURCE_DIR=... -DWORK_DIR=... -P package_test.cmake

include(${CMAKE_CURRENT_LIST_DIR}/installed_program.cmake)

file(REMOVE_RECURSE ${WORK_DIR})
set(build ${WORK_DIR}/build)
execute_process(COMMAND ${CMAKE_COMMAND} --preset debian -B ${build}
                WORKING_DIRECTORY ${SOURCE_DIR} RESULT_VARIABLE status OUTPUT_QUIET
                ERROR_VARIABLE errors)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "configuring with the debian preset failed:\n${errors}")
endif()
run_step(${CMAKE_COMMAND} --build ${build} --parallel 2)
run_step(cpack --config ${build}/CPackConfig.cmake -B ${WORK_DIR}/packages)
file(GLOB package ${WORK_DIR}/packages/pobblewick_0.01_*.deb)
if(NOT package)
  message(FATAL_ERROR "no package in ${WORK_DIR}/packages")
endif()

execute_process(COMMAND dpkg-deb -c ${package} OUTPUT_VARIABLE listing)
message(STATUS "dpkg-deb -c:\n${listing}")
string(REGEX MATCHALL "\\./[^\n]*" contents "${listing}")
set(expected ./usr/ ./usr/games/ ./usr/games/pobblewick ./usr/share/ ./usr/share/man/
             ./usr/share/man/man6/ ./usr/share/man/man6/pobblewick.6.gz)
if(NOT contents STREQUAL expected)
  message(FATAL_ERROR "the package holds ${contents}, expected ${expected}")
endif()

execute_process(COMMAND dpkg-deb -f ${package} Package Section Depends Maintainer
                OUTPUT_VARIABLE fields)
message(STATUS "dpkg-deb -f:\n${fields}")
foreach(pattern "Package: pobblewick\n" "Section: games\n" "Depends: [^\n]*libc6"
                "Depends: [^\n]*libstdc\\+\\+6" "Maintainer: [^\n]+<[^\n]+@[^\n]+>")
  if(NOT fields MATCHES "${pattern}")
    message(FATAL_ERROR "no field matching ${pattern} in:\n${fields}")
  endif()
endforeach()

run_step(dpkg-deb -x ${package} ${WORK_DIR}/unpacked)
expect_program_runs(${WORK_DIR}/unpacked/usr/games/pobblewick)
expect_manual_page(${WORK_DIR}/unpacked/usr/share/man/man6/pobblewick.6.gz
                   ${SOURCE_DIR}/doc/pobblewick.6)
