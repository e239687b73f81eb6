# The built program, run with each command word, against what
# tests/dialogue/fixed_answers says of the words, and its banner against the
# project's version. The lists and the version are read from the source tree
# each time the test runs.
#
#   cmake -DCHECK=NAME -DSOURCE_DIR=DIR -DPROGRAM=PATH -DWORK_DIR=DIR
#         [-DEMULATOR=COMMAND] -P program_answers_test.cmake
#
# CHECK is one of the functions below, without the prefix check_. A program
# built for another processor runs under EMULATOR, where one is given.

cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/documents.cmake)

# Sets out to what the program writes, in hexadecimal, when input is all it
# reads; fails unless it ends with status 0.
function(program_output_hex input out)
  file(MAKE_DIRECTORY ${WORK_DIR})
  file(WRITE ${WORK_DIR}/input.txt "${input}")
  execute_process(COMMAND ${EMULATOR} ${PROGRAM} INPUT_FILE ${WORK_DIR}/input.txt
                  OUTPUT_FILE ${WORK_DIR}/output.txt RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${PROGRAM} ended with ${status} on the input '${input}'")
  endif()
  file(READ ${WORK_DIR}/output.txt hex HEX)
  set(${out} ${hex} PARENT_SCOPE)
endfunction()

# Sets out to the text (in hexadecimal) that the command word writes when it
# reads nothing and writes one fixed text, and to NONE otherwise. Typed once
# before the end of input, such a word is answered, after the program's first
# screen, by its text and the command prompt; typed twice, by the same text
# and prompt twice: the second word was read at the command prompt, not taken
# by the first.
function(fixed_answer_of word out)
  dialogue_text_hex(prompt prompt)
  dialogue_text_hex(end_of_input end)
  program_output_hex("" screen_and_end)
  string(LENGTH "${screen_and_end}" length)
  string(LENGTH "${end}" end_length)
  math(EXPR length "${length} - ${end_length}")
  string(SUBSTRING "${screen_and_end}" 0 ${length} screen)
  program_output_hex("${word}\n" once)
  program_output_hex("${word}\n${word}\n" twice)
  set(${out} NONE PARENT_SCOPE)
  string(LENGTH "${screen}" start)
  string(LENGTH "${prompt}${end}" tail)
  string(LENGTH "${once}" length)
  math(EXPR text_length "${length} - ${start} - ${tail}")
  if(text_length LESS 0)
    return()
  endif()
  string(SUBSTRING "${once}" ${start} ${text_length} text)
  if(once STREQUAL "${screen}${text}${prompt}${end}"
     AND twice STREQUAL "${screen}${text}${prompt}${text}${prompt}${end}")
    set(${out} "${text}" PARENT_SCOPE)
  endif()
endfunction()

# Every command of help's list that reads nothing and writes one fixed text
# has its line in fixed_answers.
function(check_fixed_answers_list_every_command_that_reads_nothing_and_writes_one_fixed_text)
  program_command_words(commands)
  dialogue_fixed_answers(listed)
  set(missing "")
  foreach(word IN LISTS commands)
    fixed_answer_of(${word} text)
    if(NOT text STREQUAL NONE AND NOT word IN_LIST listed)
      list(APPEND missing ${word})
    endif()
  endforeach()
  if(missing)
    list(JOIN missing ", " missing)
    message(FATAL_ERROR "tests/dialogue/fixed_answers lacks commands that read nothing "
                        "and write one fixed text: ${missing}")
  endif()
endfunction()

# Every word of fixed_answers is a command of help's list that the program
# knows, that reads nothing, and that writes the text given there.
function(check_fixed_answers_name_only_commands_that_write_the_text_given)
  program_command_words(commands)
  dialogue_fixed_answers(listed)
  dialogue_text_hex(invalid_command invalid)
  set(wrong "")
  foreach(word IN LISTS listed)
    fixed_answer_of(${word} text)
    if(NOT word IN_LIST commands)
      list(APPEND wrong "${word} is not in the list of commands that help writes")
    elseif(text STREQUAL NONE)
      list(APPEND wrong "${word} reads more, or does not write one fixed text")
    elseif(text STREQUAL invalid)
      list(APPEND wrong "${word} is an invalid command to the program")
    elseif(NOT text STREQUAL ${word}_text)
      list(APPEND wrong "${word} writes another text than the one given")
    endif()
  endforeach()
  if(wrong)
    list(JOIN wrong "\n  " wrong)
    message(FATAL_ERROR "tests/dialogue/fixed_answers:\n  ${wrong}")
  endif()
endfunction()

# The version in the banner, both as the tests expect it and as the program
# writes it, is the project's version.
function(check_banner_shows_the_project_version)
  project_version(version)
  dialogue_text_hex(banner hex)
  bytes_of_hex(${hex} expected)
  program_output_hex("" hex)
  bytes_of_hex(${hex} written)
  set(wrong "")
  foreach(banner IN ITEMS expected written)
    if(NOT "${${banner}}" MATCHES "v([0-9]+(\\.[0-9]+)*)")
      list(APPEND wrong "the ${banner} banner shows no version")
    elseif(NOT CMAKE_MATCH_1 STREQUAL version)
      list(APPEND wrong "the ${banner} banner shows v${CMAKE_MATCH_1}")
    endif()
  endforeach()
  if(wrong)
    list(JOIN wrong ", " wrong)
    message(FATAL_ERROR "the project's version is ${version} (CMakeLists.txt), but ${wrong}"
                        " (tests/dialogue/texts/banner.txt, and the program's first line)")
  endif()
endfunction()

run_check()
