# Builds a package into a scratch folder and checks its contents and fields,
# then unpacks it and runs the packaged program.
#
# DEB: builds the program as the `debian` preset does, with a maintainer of its
#      own, and checks the package as Debian lays out games.
# RPM: packages the build tree in BUILD_DIR (the ordinary layout) as the `rpm`
#      preset does, and checks it as RPM-based distributions lay out programs.
#
#   cmake -DGENERATOR=DEB -DSOURCE_DIR=... -DWORK_DIR=... -DGZIP_PROGRAM=... -P package_test.cmake
#   cmake -DGENERATOR=RPM -DBUILD_DIR=... -DWORK_DIR=... -DGZIP_PROGRAM=... -P package_test.cmake

include(${CMAKE_CURRENT_LIST_DIR}/installed_program.cmake)

file(REMOVE_RECURSE ${WORK_DIR})
set(unpacked ${WORK_DIR}/unpacked)

# rpm and rpmbuild keep a database in the home folder (Debian's rpm:
# ~/.rpmdb) and read the user's own macros there; they, cpack and dpkg's
# tools get a home of their own in the scratch folder.
set(ENV{HOME} ${WORK_DIR}/home)
file(MAKE_DIRECTORY ${WORK_DIR}/home)

# Each line of text must match the pattern given for it, and no line may be
# left over. (Patterns are taken one by one, as ARGV2, ARGV3 and so on, because
# they and the lines may hold semicolons.)
function(expect_lines what text)
  set(rest "${text}")
  math(EXPR last "${ARGC} - 1")
  foreach(i RANGE 2 ${last})
    string(FIND "${rest}" "\n" end)
    if(rest STREQUAL "")
      message(FATAL_ERROR "${what} ends before a line matching \"${ARGV${i}}\":\n${text}")
    elseif(end EQUAL -1)
      set(line "${rest}")
      set(rest "")
    else()
      string(SUBSTRING "${rest}" 0 ${end} line)
      math(EXPR end "${end} + 1")
      string(SUBSTRING "${rest}" ${end} -1 rest)
    endif()
    if(NOT line MATCHES "^${ARGV${i}}$")
      message(FATAL_ERROR "in ${what}, \"${line}\" does not match \"${ARGV${i}}\":\n${text}")
    endif()
  endforeach()
  if(NOT rest STREQUAL "")
    message(FATAL_ERROR "${what} has more lines than expected:\n${text}")
  endif()
endfunction()

if(GENERATOR STREQUAL "DEB")
  set(build ${WORK_DIR}/build)
  set(maintainer "Pat Packager <pat@example.net>")
  execute_process(COMMAND ${CMAKE_COMMAND} --preset debian -B ${build}
                          "-DPOBBLEWICK_MAINTAINER=${maintainer}"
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

  # Modes, owners and order are fixed, and every entry has the same time.
  execute_process(COMMAND dpkg-deb -c ${package} OUTPUT_VARIABLE listing)
  message(STATUS "dpkg-deb -c:\n${listing}")
  string(REGEX MATCHALL "[0-9]+-[0-9]+-[0-9]+ [0-9]+:[0-9]+" times "${listing}")
  list(REMOVE_DUPLICATES times)
  list(LENGTH times different_times)
  if(NOT different_times EQUAL 1)
    message(FATAL_ERROR "the package's entries have the times ${times}")
  endif()
  set(directory "drwxr-xr-x root/root +0 ${times}")
  set(file "-rw-r--r-- root/root +[0-9]+ ${times}")
  set(program "-rwxr-xr-x root/root +[0-9]+ ${times}")
  expect_lines("dpkg-deb -c" "${listing}"
    "${directory} \\./usr/"
    "${directory} \\./usr/games/"
    "${program} \\./usr/games/pobblewick"
    "${directory} \\./usr/share/"
    "${directory} \\./usr/share/doc/"
    "${directory} \\./usr/share/doc/pobblewick/"
    "${file} \\./usr/share/doc/pobblewick/changelog\\.gz"
    "${file} \\./usr/share/doc/pobblewick/copyright"
    "${directory} \\./usr/share/lintian/"
    "${directory} \\./usr/share/lintian/overrides/"
    "${file} \\./usr/share/lintian/overrides/pobblewick"
    "${directory} \\./usr/share/man/"
    "${directory} \\./usr/share/man/man6/"
    "${file} \\./usr/share/man/man6/pobblewick\\.6\\.gz")

  execute_process(COMMAND dpkg-deb -f ${package} Package Version Section Depends Maintainer
                  OUTPUT_VARIABLE fields)
  message(STATUS "dpkg-deb -f:\n${fields}")
  expect_lines("dpkg-deb -f" "${fields}"
    "Package: pobblewick"
    "Version: 0\\.01"
    "Section: games"
    "Depends: .*libc6.*libstdc\\+\\+6.*"
    "Maintainer: Pat Packager <pat@example\\.net>")

  run_step(dpkg-deb -x ${package} ${unpacked})
  set(program ${unpacked}/usr/games/pobblewick)
  set(page ${unpacked}/usr/share/man/man6/pobblewick.6.gz)
  set(built_page ${build}/doc/pobblewick.6)

  # Debian's machine-readable copyright format, with the text of LICENSE.
  file(READ ${unpacked}/usr/share/doc/pobblewick/copyright copyright)
  expect_lines("copyright" "${copyright}"
    "Format: https://www\\.debian\\.org/doc/packaging-manuals/copyright-format/1\\.0/"
    "Upstream-Name: Pobblewick"
    ""
    "Files: \\*"
    "Copyright: 2026 The Pobblewick developers"
    "License: Expat"
    " Permission is hereby granted, free of charge, to any person obtaining a copy"
    " [^.].*" " [^.].*" " [^.].*" " [^.].*" " furnished to do so, subject to the following conditions:"
    " \\."
    " The above copyright notice and this permission notice shall be included in all"
    " copies or substantial portions of the Software\\."
    " \\."
    " THE SOFTWARE IS PROVIDED \"AS IS\", WITHOUT WARRANTY OF ANY KIND, EXPRESS OR"
    " [^.].*" " [^.].*" " [^.].*" " [^.].*" " [^.].*"
    " SOFTWARE\\.")

  # A changelog in Debian's format, compressed as Debian's tools do it.
  set(changelog ${unpacked}/usr/share/doc/pobblewick/changelog.gz)
  expect_gzip_without_name_or_time(${changelog})
  execute_process(COMMAND ${GZIP_PROGRAM} -dc ${changelog} OUTPUT_VARIABLE entries)
  expect_lines("changelog" "${entries}"
    "pobblewick \\(0\\.01\\) unstable; urgency=medium"
    ""
    "  \\* .+"
    "    .+"
    ""
    " -- Pat Packager <pat@example\\.net>  Tue, 22 Dec 2026 [0-9:]+ \\+0000")
elseif(GENERATOR STREQUAL "RPM")
  # Where the build's own settings put each file: the packages' prefix, the
  # install folders, and whether the licence is installed.
  include(${BUILD_DIR}/CPackConfig.cmake)
  set(package_prefix ${CPACK_PACKAGING_INSTALL_PREFIX})
  read_install_dirs(${BUILD_DIR})
  load_cache(${BUILD_DIR} READ_WITH_PREFIX cached_ POBBLEWICK_INSTALL_LICENSE)
  set(program_path ${package_prefix}/${bindir}/pobblewick)
  set(page_path ${package_prefix}/${mandir}/man6/pobblewick.6.gz)
  set(licence_path ${package_prefix}/${datarootdir}/licenses/pobblewick/LICENSE)

  run_step(cpack -G RPM --config ${BUILD_DIR}/CPackConfig.cmake -B ${WORK_DIR}/packages)
  file(GLOB package ${WORK_DIR}/packages/pobblewick-0.01-1.*.rpm)
  if(NOT package)
    message(FATAL_ERROR "no package in ${WORK_DIR}/packages")
  endif()

  # The program, its page and its licence (with the licence's own folder),
  # and the links by build id that rpmbuild adds to let debuggers find the
  # program; no folder of the system's.
  execute_process(COMMAND rpm -qlp ${package} OUTPUT_VARIABLE listing)
  message(STATUS "rpm -qlp:\n${listing}")
  string(STRIP "${listing}" listed)
  string(REPLACE "\n" ";" listed "${listed}")
  set(links ${listed})
  list(FILTER links INCLUDE REGEX "^/usr/lib/\\.build-id(/[0-9a-f][0-9a-f](/[0-9a-f]+)?)?$")
  list(LENGTH links link_count)
  list(FILTER listed EXCLUDE REGEX "^/usr/lib/\\.build-id(/|$)")
  set(expected ${program_path} ${page_path})
  set(expected_licence "")
  if(cached_POBBLEWICK_INSTALL_LICENSE)
    get_filename_component(licence_folder ${licence_path} DIRECTORY)
    list(APPEND expected ${licence_folder} ${licence_path})
    set(expected_licence "${licence_path}\n")
  endif()
  list(SORT expected)
  if(NOT link_count EQUAL 3 OR NOT listed STREQUAL expected)
    message(FATAL_ERROR "the RPM holds, beside ${link_count} of the 3 links by build id, "
                        "${listed}; expected ${expected}")
  endif()
  execute_process(COMMAND rpm -qp --licensefiles ${package} OUTPUT_VARIABLE licence_files)
  if(NOT licence_files STREQUAL expected_licence)
    message(FATAL_ERROR "the RPM marks as its licence \"${licence_files}\", "
                        "expected \"${expected_licence}\"")
  endif()
  execute_process(COMMAND rpm -qp --queryformat "%{NAME} %{VERSION} %{LICENSE} %{PREFIXES}\n"
                          ${package}
                  OUTPUT_VARIABLE fields)
  expect_lines("rpm -qp --queryformat" "${fields}" "pobblewick 0\\.01 MIT \\(none\\)")

  # Reproducible as the .deb: every file and the build have one time, and no
  # build machine is named.
  execute_process(COMMAND rpm -qp --queryformat "[%{FILEMTIMES}\n]%{BUILDTIME}\n" ${package}
                  OUTPUT_VARIABLE times)
  string(REGEX MATCHALL "[0-9]+" times "${times}")
  list(REMOVE_DUPLICATES times)
  list(LENGTH times different_times)
  if(NOT different_times EQUAL 1)
    message(FATAL_ERROR "the RPM's files and build have the times ${times}")
  endif()
  execute_process(COMMAND rpm -qp --queryformat "%{BUILDHOST}\n%{PACKAGER}\n%{SUMMARY}\n"
                          ${package}
                  OUTPUT_VARIABLE fields)
  expect_lines("rpm -qp --queryformat" "${fields}"
    "reproducible"
    "Pobblewick developers <pobblewick@example\\.org>"
    "Cheeky little console that declines to be useful")

  # The project's own changelog: the Debian changelog's entries.
  execute_process(COMMAND rpm -qp --changelog ${package} OUTPUT_VARIABLE entries)
  expect_lines("rpm -qp --changelog" "${entries}"
    "\\* Tue Dec 22 2026 Pobblewick developers <pobblewick@example\\.org> - 0\\.01-1"
    "- First release: .+"
    "  .+"
    "")

  file(MAKE_DIRECTORY ${unpacked})
  run_step(${CMAKE_COMMAND} -E chdir ${unpacked} ${CMAKE_COMMAND} -E tar xf ${package})
  set(program ${unpacked}${program_path})
  set(page ${unpacked}${page_path})
  set(built_page ${BUILD_DIR}/doc/pobblewick.6)
else()
  message(FATAL_ERROR "GENERATOR is DEB or RPM, not \"${GENERATOR}\"")
endif()

expect_program_runs(${program})
expect_stripped(${program})
expect_manual_page(${page} ${built_page})
expect_gzip_without_name_or_time(${page})
