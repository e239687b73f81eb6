# What is installed beside the program and its manual page, and the packages
# CPack makes of it, the source release among them, and the uninstall target.
#
# The ordinary layout (`cmake --install`, and the RPM of the `rpm` preset) puts
# the licence in share/licenses/pobblewick, where RPM-based distributions keep
# licences, unless POBBLEWICK_INSTALL_LICENSE is turned off: a distribution
# that keeps it elsewhere (Debian, in each package's copyright file) packages
# the ordinary layout with it off. The Debian layout (the `debian` preset,
# which also installs the program in games/) puts Debian's copyright file, the
# changelog and lintian's overrides where a Debian package has them; there the
# licence is in copyright.
option(POBBLEWICK_DEBIAN_LAYOUT
  "Install copyright, changelog and lintian overrides as a Debian package has them" OFF)
option(POBBLEWICK_INSTALL_LICENSE
  "Install the licence to share/licenses/pobblewick (Debian packagers: OFF)" ON)
set(POBBLEWICK_MAINTAINER "Pobblewick developers <pobblewick@example.org>"
  CACHE STRING "Who maintains the packages, as: Name <address>")

# The licence lives in LICENSE alone: its copyright line and its text are read
# from there.
set(license_file ${PROJECT_SOURCE_DIR}/LICENSE)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${license_file})
file(READ ${license_file} license)
if(NOT license MATCHES "\nCopyright \\(c\\) ([^\n]+)\n(.*)$")
  message(FATAL_ERROR "${license_file} has no line \"Copyright (c) ...\"")
endif()
set(COPYRIGHT ${CMAKE_MATCH_1})
string(STRIP "${CMAKE_MATCH_2}" LICENSE_TEXT)

set(debian ${PROJECT_SOURCE_DIR}/packaging/debian)
set(packaging ${PROJECT_BINARY_DIR}/packaging)
# The one changelog, in Debian's format; the RPM's is written from it.
configure_file(${debian}/changelog.in ${packaging}/changelog @ONLY)
if(POBBLEWICK_DEBIAN_LAYOUT)
  # Debian's machine-readable copyright format: the licence text indented by
  # one space, an empty line written as " .".
  string(REPLACE "\n\n" "\n.\n" LICENSE_TEXT "${LICENSE_TEXT}")
  string(REPLACE "\n" "\n " LICENSE_TEXT " ${LICENSE_TEXT}")
  configure_file(${debian}/copyright.in ${packaging}/copyright @ONLY)
  # Compressed as Debian's tools do it: no name or time in the gzip header.
  add_custom_command(
    OUTPUT ${packaging}/changelog.gz
    COMMAND ${GZIP_PROGRAM} -9 --no-name --stdout ${packaging}/changelog > ${packaging}/changelog.gz
    DEPENDS ${packaging}/changelog
    VERBATIM
  )
  add_custom_target(changelog ALL DEPENDS ${packaging}/changelog.gz)
  install(FILES ${packaging}/copyright ${packaging}/changelog.gz
          DESTINATION ${CMAKE_INSTALL_DOCDIR})
  install(FILES ${debian}/lintian-overrides
          DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/lintian/overrides RENAME ${PROJECT_NAME})
elseif(POBBLEWICK_INSTALL_LICENSE)
  install(FILES ${license_file} DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/licenses/${PROJECT_NAME})
endif()

# Stripping (CPack's, or `cmake --install --strip`) drops the symbols; like
# Debian's dh_strip, also drop the compiler's .comment and any plain .note
# section, which carry nothing for users. The build id stays.
if(CMAKE_STRIP AND CMAKE_EXECUTABLE_FORMAT STREQUAL "ELF")
  set(strip_notes [[
    if(CMAKE_INSTALL_DO_STRIP)
      set(program "@CMAKE_INSTALL_BINDIR@/$<TARGET_FILE_NAME:pobblewick>")
      if(NOT IS_ABSOLUTE "${program}")
        set(program "${CMAKE_INSTALL_PREFIX}/${program}")
      endif()
      execute_process(COMMAND "@CMAKE_STRIP@" --remove-section=.comment --remove-section=.note
                              "$ENV{DESTDIR}${program}" COMMAND_ERROR_IS_FATAL ANY)
    endif()
  ]])
  string(CONFIGURE "${strip_notes}" strip_notes @ONLY)
  install(CODE "${strip_notes}")
endif()

set(CPACK_PACKAGE_NAME ${PROJECT_NAME})
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "The Pobblewick developers")
set(CPACK_RESOURCE_FILE_LICENSE ${license_file})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "cheeky little console that declines to be useful")
set(CPACK_PACKAGE_DESCRIPTION
  "Pobblewick greets you, lists its command words and answers each one typed
at its prompt: it refuses to calculate, pretends to ask for the root
password and rejects every entry, puts three questions to you about
penguins, and lets you leave once you have said you really mean it.")

# The same commit gives the same package: times come from SOURCE_DATE_EPOCH,
# the date a release archive records, or the last commit's date, for every
# entry, and the folders in it, and the .deb's own members, have one mode
# whatever the umask.
set(CPACK_PROJECT_CONFIG_FILE ${PROJECT_SOURCE_DIR}/packaging/cpack_project.cmake)
set(CPACK_PRE_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/packaging/directory_modes.cmake
                            ${PROJECT_SOURCE_DIR}/packaging/staged_times.cmake)
set(CPACK_POST_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/packaging/ar_member_modes.cmake)
set(CPACK_POBBLEWICK_SOURCE_DIR ${PROJECT_SOURCE_DIR})
set(CPACK_POBBLEWICK_GZIP ${GZIP_PROGRAM})

# The source release: the `source` preset, or cpack --config
# CPackSourceConfig.cmake in any build, makes pobblewick-VERSION.tar.gz alone.
# CPack copies no folder for it; packaging/source_archive.cmake writes it.
set(CPACK_SOURCE_GENERATOR TGZ)
set(CPACK_SOURCE_PACKAGE_FILE_NAME ${PROJECT_NAME}-${PROJECT_VERSION})
set(CPACK_SOURCE_TOPLEVEL_TAG source)
set(CPACK_SOURCE_INSTALLED_DIRECTORIES "")

# Debian: the `debian` preset, laid out as Debian ships games.
set(CPACK_GENERATOR DEB)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${POBBLEWICK_MAINTAINER})
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)

# RPM: the `rpm` preset, on the ordinary layout, installed where RPM-based
# distributions install programs (so not relocatable), the licence marked as
# such, and the system's own folders (the program's among them, /usr/games
# too) left unclaimed.
set(CPACK_RPM_PACKAGE_LICENSE MIT)
set(CPACK_RPM_PACKAGE_GROUP "Amusements/Games")
set(CPACK_RPM_PACKAGE_DESCRIPTION "${CPACK_PACKAGE_DESCRIPTION}")
set(CPACK_RPM_FILE_NAME RPM-DEFAULT)
set(CPACK_PACKAGE_RELOCATABLE OFF)
set(package_prefix ${CPACK_PACKAGING_INSTALL_PREFIX})
if(POBBLEWICK_INSTALL_LICENSE AND NOT POBBLEWICK_DEBIAN_LAYOUT)
  set(CPACK_RPM_USER_FILELIST
      "%license ${package_prefix}/${CMAKE_INSTALL_DATAROOTDIR}/licenses/${PROJECT_NAME}/LICENSE")
endif()
set(CPACK_RPM_EXCLUDE_FROM_AUTO_FILELIST_ADDITION
    ${package_prefix}/${CMAKE_INSTALL_BINDIR} ${package_prefix}/${CMAKE_INSTALL_MANDIR}
    ${package_prefix}/${CMAKE_INSTALL_MANDIR}/man6 ${package_prefix}/${CMAKE_INSTALL_DATAROOTDIR}/licenses)
# RPM's summary is a capitalized phrase, where Debian's starts in lower case.
set(CPACK_RPM_PACKAGE_SUMMARY "Cheeky little console that declines to be useful")
include(${PROJECT_SOURCE_DIR}/packaging/rpm_changelog.cmake)
set(CPACK_RPM_PACKAGE_RELEASE 1)
write_rpm_changelog(${packaging}/changelog ${packaging}/rpm_changelog ${CPACK_RPM_PACKAGE_RELEASE})
set(CPACK_RPM_CHANGELOG_FILE ${packaging}/rpm_changelog)
# Reproducible as the .deb is: rpmbuild takes the build time and clamps the
# files' times to SOURCE_DATE_EPOCH (set as for the .deb), and names no build
# machine.
set(CPACK_RPM_SPEC_MORE_DEFINE "%define packager ${POBBLEWICK_MAINTAINER}
%define use_source_date_epoch_as_buildtime 1
%define clamp_mtime_to_source_date_epoch 1
%define _buildhost reproducible")
include(CPack)

# `cmake --build BUILD --target uninstall` removes what the last
# `cmake --install` of this build wrote. CMake's install_manifest.txt leaves out
# the DESTDIR, and cpack's installs into its staging folders write it too, so
# the last install rule keeps a record of its own for the uninstall: every file
# written, DESTDIR included, left alone when cpack is the one installing.
set(record_installed_files [[
  if(NOT "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}" MATCHES "/_CPack_Packages/")
    list(TRANSFORM CMAKE_INSTALL_MANIFEST_FILES PREPEND "$ENV{DESTDIR}" OUTPUT_VARIABLE written)
    list(JOIN written "\n" written)
    file(WRITE "@PROJECT_BINARY_DIR@/installed_files.txt" "${written}\n")
  endif()
]])
string(CONFIGURE "${record_installed_files}" record_installed_files @ONLY)
cmake_language(DEFER DIRECTORY ${PROJECT_SOURCE_DIR} CALL install CODE "${record_installed_files}")
add_custom_target(uninstall
  COMMAND ${CMAKE_COMMAND} -DRECORD=${PROJECT_BINARY_DIR}/installed_files.txt
          -P ${PROJECT_SOURCE_DIR}/packaging/uninstall.cmake
  VERBATIM USES_TERMINAL)
