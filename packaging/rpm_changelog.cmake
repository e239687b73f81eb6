# The RPM's %changelog is written from the Debian changelog, so that both
# packages tell the same history from one source.

# Writes to rpm_changelog the entries of debian_changelog (Debian's format) as
# RPM has them: "* Tue Dec 22 2026 Name <address> - VERSION-RELEASE" and the
# items as "- " lines, newest first as in Debian's. A version without a
# Debian revision gets the RPM release given.
function(write_rpm_changelog debian_changelog rpm_changelog release)
  file(READ ${debian_changelog} text)
  # Each line on its own, with nothing in it that a CMake list or rpmbuild would read.
  string(REPLACE ";" "\\;" text "${text}")
  string(REPLACE "%" "%%" text "${text}")
  string(REPLACE "\n" ";" lines "${text}")
  set(entries "")
  set(version "")
  set(items "")
  foreach(line IN LISTS lines)
    if(line MATCHES "^[a-z0-9][a-z0-9+.-]* \\(([^)]+)\\) ")
      set(version ${CMAKE_MATCH_1})
      if(NOT version MATCHES "-")
        string(APPEND version "-${release}")
      endif()
    elseif(line MATCHES "^  \\* (.+)$")
      string(APPEND items "- ${CMAKE_MATCH_1}\n")
    elseif(line MATCHES "^    (.+)$")
      string(APPEND items "  ${CMAKE_MATCH_1}\n")
    elseif(line MATCHES "^ -- (.+)  ([A-Z][a-z][a-z]), ([0-9]+) ([A-Z][a-z][a-z]) ([0-9]+) ")
      # Debian's "Tue, 22 Dec 2026" is RPM's "Tue Dec 22 2026".
      set(heading "* ${CMAKE_MATCH_2} ${CMAKE_MATCH_4} ${CMAKE_MATCH_3} ${CMAKE_MATCH_5} ")
      string(APPEND heading "${CMAKE_MATCH_1} - ${version}")
      if(NOT version OR items STREQUAL "")
        message(FATAL_ERROR "${debian_changelog}: a sign-off without an entry above it: ${line}")
      endif()
      if(NOT entries STREQUAL "")
        string(APPEND entries "\n")
      endif()
      string(APPEND entries "${heading}\n${items}")
      set(version "")
      set(items "")
    elseif(NOT line STREQUAL "")
      message(FATAL_ERROR "${debian_changelog}: a line of no known kind: ${line}")
    endif()
  endforeach()
  if(entries STREQUAL "" OR NOT items STREQUAL "")
    message(FATAL_ERROR "${debian_changelog}: an entry without its sign-off")
  endif()
  file(WRITE ${rpm_changelog} "${entries}")
endfunction()
