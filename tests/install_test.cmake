# Installs a build tree and checks that exactly the program, its manual page
# and its licence (none when POBBLEWICK_INSTALL_LICENSE is off; in the Debian
# layout, the copyright file, the changelog and lintian's overrides instead)
# land where the build's install directories say, and
# that the installed program runs (on its own: installing drops the build
# tree's library paths); then that the uninstall target removes every file the
# install wrote and nothing else, and says so when there is nothing left to
# remove. With USE_DESTDIR (the default) it installs into a scratch DESTDIR with
# the prefix /opt/pobblewick, and uninstalls with DESTDIR unset; without, into a
# scratch prefix. CI also runs it on a build configured with
# -DBUILD_SHARED_LIBS=ON.
#
#   cmake -DBUILD_DIR=... -DWORK_DIR=... -DGZIP_PROGRAM=... [-DUSE_DESTDIR=OFF] -P install_test.cmake

include(${CMAKE_CURRENT_LIST_DIR}/installed_program.cmake)

read_install_dirs(${BUILD_DIR})
load_cache(${BUILD_DIR} READ_WITH_PREFIX cached_ POBBLEWICK_DEBIAN_LAYOUT
           POBBLEWICK_INSTALL_LICENSE)
set(with_licence OFF)
if(cached_POBBLEWICK_INSTALL_LICENSE AND NOT cached_POBBLEWICK_DEBIAN_LAYOUT)
  set(with_licence ON)
endif()

file(REMOVE_RECURSE ${WORK_DIR})
if(NOT DEFINED USE_DESTDIR OR USE_DESTDIR)
  set(root ${WORK_DIR}/root)
  set(prefix ${root}/opt/pobblewick)
  set(ENV{DESTDIR} ${root})
  run_step(${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix /opt/pobblewick)
else()
  set(root ${WORK_DIR}/prefix)
  set(prefix ${root})
  unset(ENV{DESTDIR})
  run_step(${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${prefix})
endif()

file(GLOB_RECURSE installed RELATIVE ${prefix} ${root}/*)
list(SORT installed)
set(expected ${bindir}/pobblewick ${mandir}/man6/pobblewick.6.gz)
if(cached_POBBLEWICK_DEBIAN_LAYOUT)
  list(APPEND expected ${docdir}/copyright ${docdir}/changelog.gz
       ${datarootdir}/lintian/overrides/pobblewick)
elseif(with_licence)
  list(APPEND expected ${datarootdir}/licenses/pobblewick/LICENSE)
endif()
list(SORT expected)
if(NOT installed STREQUAL expected)
  message(FATAL_ERROR "installed ${installed}, expected ${expected}")
endif()

expect_program_runs(${prefix}/${bindir}/pobblewick)
expect_manual_page(${prefix}/${mandir}/man6/pobblewick.6.gz ${BUILD_DIR}/doc/pobblewick.6)
if(with_licence)
  file(READ ${prefix}/${datarootdir}/licenses/pobblewick/LICENSE licence)
  if(NOT licence MATCHES "^MIT License\n\nCopyright \\(c\\) 2026 The Pobblewick developers\n")
    message(FATAL_ERROR "the installed licence is not the MIT licence of 2026:\n${licence}")
  endif()
endif()

# A file of someone else's beside the installed ones stays; the install's
# record holds its DESTDIR, so the uninstall needs none.
set(bystander ${prefix}/${mandir}/man6/bystander.6)
file(WRITE ${bystander} "not ours\n")
unset(ENV{DESTDIR})
execute_process(COMMAND ${CMAKE_COMMAND} --build ${BUILD_DIR} --target uninstall
                RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE output)
file(GLOB_RECURSE left RELATIVE ${prefix} ${root}/*)
if(NOT status EQUAL 0 OR NOT left STREQUAL "${mandir}/man6/bystander.6")
  message(FATAL_ERROR "the uninstall ended with ${status} and left ${left}:\n${output}")
endif()
foreach(file IN LISTS installed)
  string(FIND "${output}" "Removing: ${prefix}/${file}\n" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "the uninstall did not say that it removed ${file}:\n${output}")
  endif()
endforeach()
execute_process(COMMAND ${CMAKE_COMMAND} --build ${BUILD_DIR} --target uninstall
                RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(NOT status EQUAL 0 OR NOT output MATCHES "Nothing to uninstall: nothing was installed")
  message(FATAL_ERROR "uninstalling again ended with ${status} and said:\n${output}")
endif()
