# Installs a build tree into a scratch DESTDIR and checks that exactly the
# program, its manual page and its licence (or, in the Debian layout, the
# copyright file, the changelog and lintian's overrides) land where the build's
# install directories say, and that the installed program runs (on its own:
# installing drops the build tree's library paths). CI also runs it on a build
# configured with -DBUILD_SHARED_LIBS=ON.
#
#   cmake -DBUILD_DIR=... -DWORK_DIR=... -P install_test.cmake

include(${CMAKE_CURRENT_LIST_DIR}/installed_program.cmake)

read_install_dirs(${BUILD_DIR})
load_cache(${BUILD_DIR} READ_WITH_PREFIX cached_ POBBLEWICK_DEBIAN_LAYOUT)

file(REMOVE_RECURSE ${WORK_DIR})
set(root ${WORK_DIR}/root)
set(prefix ${root}/opt/pobblewick)
set(ENV{DESTDIR} ${root})
run_step(${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix /opt/pobblewick)

file(GLOB_RECURSE installed RELATIVE ${prefix} ${root}/*)
list(SORT installed)
set(expected ${bindir}/pobblewick ${mandir}/man6/pobblewick.6.gz)
if(cached_POBBLEWICK_DEBIAN_LAYOUT)
  list(APPEND expected ${docdir}/copyright ${docdir}/changelog.gz
       ${datarootdir}/lintian/overrides/pobblewick)
else()
  list(APPEND expected ${datarootdir}/licenses/pobblewick/LICENSE)
endif()
list(SORT expected)
if(NOT installed STREQUAL expected)
  message(FATAL_ERROR "installed ${installed}, expected ${expected}")
endif()

expect_program_runs(${prefix}/${bindir}/pobblewick)
expect_manual_page(${prefix}/${mandir}/man6/pobblewick.6.gz ${BUILD_DIR}/doc/pobblewick.6)
if(NOT cached_POBBLEWICK_DEBIAN_LAYOUT)
  file(READ ${prefix}/${datarootdir}/licenses/pobblewick/LICENSE licence)
  if(NOT licence MATCHES "^MIT License\n\nCopyright \\(c\\) 2026 The Pobblewick developers\n")
    message(FATAL_ERROR "the installed licence is not the MIT licence of 2026:\n${licence}")
  endif()
endif()
