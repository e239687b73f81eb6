# What the tests of the documents share: the source tree's files read as
# text, and what the documents are checked against (help's command words, the
# project's version). SOURCE_DIR is the source tree.

include(${CMAKE_CURRENT_LIST_DIR}/dialogue.cmake)

# Sets out to the file's bytes as text, with the characters that split or
# group CMake's lists made harmless: ";" reads ",", "[" and "]" read "(" and
# ")", so that a Markdown link [text](target) reads (text)(target).
function(read_document path out)
  if(NOT EXISTS ${SOURCE_DIR}/${path})
    message(FATAL_ERROR "no ${path}")
  endif()
  file(READ ${SOURCE_DIR}/${path} text)
  string(REPLACE ";" "," text "${text}")
  string(REPLACE "[" "(" text "${text}")
  string(REPLACE "]" ")" text "${text}")
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

# Sets out to the lines of text, empty ones included.
function(lines_of text out)
  string(REGEX REPLACE "\r?\n" ";" lines "${text}")
  set(${out} "${lines}" PARENT_SCOPE)
endfunction()

# The command words of the list that help writes, as the tests expect it:
# the first word of each line after its heading, sorted.
function(program_command_words out)
  dialogue_text_hex(command_list hex)
  bytes_of_hex(${hex} text)
  lines_of("${text}" lines)
  set(words "")
  set(after_heading OFF)
  foreach(line IN LISTS lines)
    if(after_heading AND line MATCHES "^([^ \t]+)")
      list(APPEND words ${CMAKE_MATCH_1})
    elseif(line MATCHES ":$")
      set(after_heading ON)
    endif()
  endforeach()
  if(NOT words)
    message(FATAL_ERROR "no command words in tests/dialogue/texts/command_list.txt")
  endif()
  list(SORT words)
  set(${out} "${words}" PARENT_SCOPE)
endfunction()

# The project's version, as CMakeLists.txt gives it.
function(project_version out)
  read_document(CMakeLists.txt text)
  if(NOT text MATCHES "project\\(pobblewick VERSION ([^ )]+)")
    message(FATAL_ERROR "no project version in CMakeLists.txt")
  endif()
  set(${out} ${CMAKE_MATCH_1} PARENT_SCOPE)
endfunction()

# Runs the check that CHECK names: the function check_CHECK of the script.
macro(run_check)
  if(NOT COMMAND check_${CHECK})
    message(FATAL_ERROR "no check '${CHECK}'")
  endif()
  cmake_language(CALL check_${CHECK})
endmacro()
