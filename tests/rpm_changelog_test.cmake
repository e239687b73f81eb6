# Checks that the RPM's changelog is written from the Debian changelog as RPM
# has it: a heading from each entry's sign-off and version (the RPM release
# added to a version without a Debian revision), the items as "- " lines with
# their continuations, the newest first, and % doubled for rpmbuild; and that
# a line of no known kind stops the build, with the line in the message.
#
#   cmake -DWORK_DIR=... -P rpm_changelog_test.cmake

include(${CMAKE_CURRENT_LIST_DIR}/../packaging/rpm_changelog.cmake)

if(BROKEN_CHANGELOG)
  # The child run of the last check below.
  write_rpm_changelog(${BROKEN_CHANGELOG} ${WORK_DIR}/broken_rpm_changelog 1)
  return()
endif()

file(REMOVE_RECURSE ${WORK_DIR})
file(WRITE ${WORK_DIR}/changelog [[
pobblewick (0.02-2) unstable; urgency=low

  * Second release: 100% more penguins.
  * An item on
    two lines.

 -- Pat Packager <pat@example.net>  Fri, 1 Jan 2027 09:30:00 +0100

pobblewick (0.01) unstable; urgency=medium

  * First release.

 -- Pobblewick developers <pobblewick@example.org>  Tue, 22 Dec 2026 12:00:00 +0000
]])
write_rpm_changelog(${WORK_DIR}/changelog ${WORK_DIR}/rpm_changelog 1)
file(READ ${WORK_DIR}/rpm_changelog written)
set(expected [[
* Fri Jan 1 2027 Pat Packager <pat@example.net> - 0.02-2
- Second release: 100%% more penguins.
- An item on
  two lines.

* Tue Dec 22 2026 Pobblewick developers <pobblewick@example.org> - 0.01-1
- First release.
]])
if(NOT written STREQUAL expected)
  message(FATAL_ERROR "the RPM changelog is\n${written}\nwhere it should be\n${expected}")
endif()

file(WRITE ${WORK_DIR}/broken "pobblewick (0.03) unstable; urgency=low\n\n  - not an item\n")
execute_process(COMMAND ${CMAKE_COMMAND} -DWORK_DIR=${WORK_DIR}
                        -DBROKEN_CHANGELOG=${WORK_DIR}/broken -P ${CMAKE_CURRENT_LIST_FILE}
                RESULT_VARIABLE status ERROR_VARIABLE errors)
# CMake wraps the message to its width: compare it with one space for each run
# of blanks and line feeds.
string(REGEX REPLACE "[ \n]+" " " message "${errors}")
if(status EQUAL 0 OR NOT message MATCHES "a line of no known kind: - not an item")
  message(FATAL_ERROR "a broken changelog ended with ${status}:\n${errors}")
endif()
