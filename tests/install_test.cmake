# Installs the build tree into a scratch DESTDIR and checks that exactly the
# program and its manual page land where the install directories say, and
# that the installed program runs.
#
#   cmake -DBUILD_DIR=... -DSOURCE_DIR=... -DWORK_DIR=... -DBINDIR=... -DMANDIR=...
#         -P install_test.cmake

include(${CMAKE_CURRENT_LIST_DIR}/installed_program.cmake)

file(REMOVE_RECURSE ${WORK_DIR})
set(root ${WORK_DIR}/root)
set(ENV{DESTDIR} ${root})
run_step(${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix /opt/pobblewick)

file(GLOB_RECURSE installed RELATIVE ${root} ${root}/*)
list(SORT installed)
set(expected opt/pobblewick/${BINDIR}/pobblewick opt/pobblewick/${MANDIR}/man6/pobblewick.6.gz)
list(SORT expected)
if(NOT installed STREQUAL expected)
  message(FATAL_ERROR "installed ${installed}, expected ${expected}")
endif()

expect_program_runs(${root}/opt/pobblewick/${BINDIR}/pobblewick)
expect_manual_page(${root}/opt/pobblewick/${MANDIR}/man6/pobblewick.6.gz
                   ${SOURCE_DIR}/doc/pobblewick.6)
