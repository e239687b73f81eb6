# Reads the dialogue written out once for the tests (tests/dialogue/, whose
# README.md gives the format) and embeds it in C++ headers. Used by the build
# and by the test scripts that run in CMake's script mode. Bytes travel as
# hexadecimal digits, so that no byte is lost in CMake's lists or strings.

set(DIALOGUE_DIR ${CMAKE_CURRENT_LIST_DIR}/dialogue)

# Sets out to the bytes of the text name (texts/name.txt as it is, or the
# texts that texts/name.parts names, one after another), in hexadecimal.
function(dialogue_text_hex name out)
  set(path ${DIALOGUE_DIR}/texts/${name})
  if(EXISTS ${path}.txt)
    file(READ ${path}.txt hex HEX)
  elseif(EXISTS ${path}.parts)
    file(READ ${path}.parts parts)
    string(STRIP "${parts}" parts)
    string(REGEX REPLACE "[ \t\r\n]+" ";" parts "${parts}")
    set(hex "")
    foreach(part IN LISTS parts)
      dialogue_text_hex(${part} part_hex)
      string(APPEND hex ${part_hex})
    endforeach()
  else()
    message(FATAL_ERROR "no text '${name}' in ${DIALOGUE_DIR}/texts")
  endif()
  set(${out} ${hex} PARENT_SCOPE)
endfunction()

# The hexadecimal bytes of a quoted literal's inside, with its escapes.
function(literal_hex body out)
  set(hex "")
  string(REGEX MATCHALL [[\\x[0-9a-fA-F][0-9a-fA-F]|\\.|[^\]+]] pieces "${body}")
  foreach(piece IN LISTS pieces)
    if(piece MATCHES [[^\\x(..)$]])
      string(TOLOWER ${CMAKE_MATCH_1} byte)
    elseif(piece STREQUAL [[\n]])
      set(byte 0a)
    elseif(piece STREQUAL [[\r]])
      set(byte 0d)
    elseif(piece STREQUAL [[\t]])
      set(byte 09)
    elseif(piece STREQUAL [[\v]])
      set(byte 0b)
    elseif(piece STREQUAL [[\f]])
      set(byte 0c)
    elseif(piece STREQUAL [[\\]])
      set(byte 5c)
    elseif(piece STREQUAL [[\"]])
      set(byte 22)
    elseif(piece MATCHES [[^\\]])
      message(FATAL_ERROR "unknown escape ${piece} in \"${body}\"")
    else()
      string(HEX "${piece}" byte)
    endif()
    string(APPEND hex ${byte})
  endforeach()
  set(${out} ${hex} PARENT_SCOPE)
endfunction()

# Sets out to the bytes that the words of line stand for, in hexadecimal: each
# word the name of a text, or a quoted literal.
function(dialogue_words_hex line out)
  set(hex "")
  string(REGEX MATCHALL [["([^"\]|\\.)*"|[^ 	"]+]] words "${line}")
  foreach(word IN LISTS words)
    if(word MATCHES [[^"(.*)"$]])
      literal_hex("${CMAKE_MATCH_1}" word_hex)
    else()
      dialogue_text_hex(${word} word_hex)
    endif()
    string(APPEND hex ${word_hex})
  endforeach()
  set(${out} ${hex} PARENT_SCOPE)
endfunction()

# Reads the session file (a path below sessions/, without .session) into
# prefix_input, prefix_output and prefix_rest (hexadecimal) and prefix_status.
function(dialogue_session session prefix)
  file(READ ${DIALOGUE_DIR}/sessions/${session}.session text)
  # Only literals may hold these, and there they stand for themselves.
  string(REPLACE ";" [[\x3b]] text "${text}")
  string(REPLACE "[" [[\x5b]] text "${text}")
  string(REPLACE "]" [[\x5d]] text "${text}")
  string(REGEX REPLACE "\r?\n" ";" lines "${text}")
  set(input "")
  set(output "")
  set(rest "")
  set(status "")
  foreach(line IN LISTS lines)
    if(line MATCHES "^(input|output|rest)[ \t]+(.*)$")
      dialogue_words_hex("${CMAKE_MATCH_2}" hex)
      string(APPEND ${CMAKE_MATCH_1} ${hex})
    elseif(line MATCHES "^status[ \t]+([0-9]+)[ \t]*$")
      set(status ${CMAKE_MATCH_1})
    elseif(NOT line MATCHES "^[ \t]*(#.*)?$")
      message(FATAL_ERROR "${session}.session: cannot read the line '${line}'")
    endif()
  endforeach()
  if(status STREQUAL "")
    message(FATAL_ERROR "${session}.session gives no status")
  endif()
  foreach(part IN ITEMS input output rest status)
    set(${prefix}_${part} ${${part}} PARENT_SCOPE)
  endforeach()
endfunction()

# Sets words_out to the command words of fixed_answers, in its order, and
# for each word W, W_text to the text it writes, in hexadecimal.
function(dialogue_fixed_answers words_out)
  file(STRINGS ${DIALOGUE_DIR}/fixed_answers lines)
  set(words "")
  foreach(line IN LISTS lines)
    if(line MATCHES "^([^ \t#]+)[ \t]+(.*)$")
      set(word ${CMAKE_MATCH_1})
      dialogue_words_hex("${CMAKE_MATCH_2}" hex)
      list(APPEND words ${word})
      set(${word}_text ${hex} PARENT_SCOPE)
    endif()
  endforeach()
  set(${words_out} "${words}" PARENT_SCOPE)
endfunction()

# Sets out to the bytes that hex stands for. A CMake string holds no NUL.
function(bytes_of_hex hex out)
  set(bytes "")
  string(REGEX MATCHALL ".." pairs "${hex}")
  foreach(pair IN LISTS pairs)
    if(pair STREQUAL "00")
      message(FATAL_ERROR "a NUL byte cannot be held in a CMake string")
    endif()
    math(EXPR code "0x${pair}")
    string(ASCII ${code} byte)
    string(APPEND bytes "${byte}")
  endforeach()
  set(${out} "${bytes}" PARENT_SCOPE)
endfunction()

# A C++ string literal of the bytes that hex stands for, every byte escaped.
function(cxx_literal hex out)
  string(REGEX REPLACE "(..)" [[\\x\1]] escaped "${hex}")
  set(${out} "\"${escaped}\"" PARENT_SCOPE)
endfunction()

# The names of every text, and the sessions as group/name, sorted.
function(dialogue_contents texts_out sessions_out)
  file(GLOB names RELATIVE ${DIALOGUE_DIR}/texts ${DIALOGUE_DIR}/texts/*.txt
       ${DIALOGUE_DIR}/texts/*.parts)
  list(TRANSFORM names REPLACE "\\.(txt|parts)$" "")
  list(SORT names)
  file(GLOB_RECURSE sessions RELATIVE ${DIALOGUE_DIR}/sessions
       ${DIALOGUE_DIR}/sessions/*.session)
  list(TRANSFORM sessions REPLACE "\\.session$" "")
  list(SORT sessions)
  set(${texts_out} ${names} PARENT_SCOPE)
  set(${sessions_out} ${sessions} PARENT_SCOPE)
endfunction()

# Writes header, for C++ code that includes it by its file name, with
#   TEXTS: each text as expected::name, a std::string;
#   SESSIONS: each folder of sessions as expected::sessions::folder, an array,
#     and the commands that answer with a fixed text as expected::fixed_answers;
#   VIEWS name...: only the texts named, as constexpr std::string_view, so that
#     a program that writes them does nothing at startup to make them.
# The header is written again when a file of the dialogue changes, and only
# then, so that nothing is rebuilt for nothing.
function(write_dialogue_header header)
  cmake_parse_arguments(PARSE_ARGV 1 arg "TEXTS;SESSIONS" "" "VIEWS")
  dialogue_contents(names sessions)
  file(GLOB_RECURSE inputs ${DIALOGUE_DIR}/*)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${inputs})
  # A new file in the folder makes the build configure again.
  file(GLOB_RECURSE ignored CONFIGURE_DEPENDS ${DIALOGUE_DIR}/*)

  set(code "// Made by tests/dialogue.cmake from the files of tests/dialogue/: edit those.\n")
  string(APPEND code "#pragma once\n\n")
  if(arg_VIEWS)
    string(APPEND code "#include <string_view>\n\nnamespace expected {\n\n")
    foreach(name IN LISTS arg_VIEWS)
      text_definition(${name} "inline constexpr std::string_view" definition)
      string(APPEND code "${definition}")
    endforeach()
  elseif(arg_TEXTS)
    string(APPEND code "#include <string>\n\nnamespace expected {\n\n")
    foreach(name IN LISTS names)
      text_definition(${name} "inline const std::string" definition)
      string(APPEND code "${definition}")
    endforeach()
  else()
    string(APPEND code "#include <ostream>\n#include <string>\n\nnamespace expected {\n")
    sessions_definitions("${sessions}" definitions)
    string(APPEND code "${definitions}")
    fixed_answers_definition(definition)
    string(APPEND code "${definition}")
  endif()
  string(APPEND code "\n} // namespace expected\n")
  file(GENERATE OUTPUT ${header} CONTENT "${code}")
endfunction()

# An interface library, target, whose include folder holds expected_texts.h
# (TEXTS) and expected_dialogues.h (SESSIONS): what a C++ test includes.
function(add_dialogue_headers target)
  set(folder ${CMAKE_CURRENT_BINARY_DIR}/dialogue)
  write_dialogue_header(${folder}/expected_texts.h TEXTS)
  write_dialogue_header(${folder}/expected_dialogues.h SESSIONS)
  add_library(${target} INTERFACE)
  target_include_directories(${target} INTERFACE ${folder})
endfunction()

# A C++ braced initializer of the bytes that hex stands for.
function(cxx_bytes hex out)
  cxx_literal("${hex}" literal)
  string(LENGTH "${hex}" digits)
  math(EXPR size "${digits} / 2")
  set(${out} "{${literal}, ${size}}" PARENT_SCOPE)
endfunction()

function(text_definition name type out)
  dialogue_text_hex(${name} hex)
  cxx_bytes("${hex}" bytes)
  set(${out} "${type} ${name}${bytes};\n" PARENT_SCOPE)
endfunction()

function(sessions_definitions sessions out)
  set(code "
// A whole dialogue: what is typed, every byte written, the input left unread by
// the dialogue in memory and the exit status.
struct session {
    const char* name;
    std::string input;
    std::string output;
    std::string rest;
    int status;
};

// A test case named after its session.
inline void PrintTo(const session& s, std::ostream* os)
{
    *os << s.name;
}

namespace sessions {
")
  set(group "")
  foreach(session IN LISTS sessions)
    get_filename_component(session_group ${session} DIRECTORY)
    get_filename_component(session_name ${session} NAME)
    if(NOT session_group STREQUAL group)
      if(NOT group STREQUAL "")
        string(APPEND code "};\n")
      endif()
      set(group ${session_group})
      string(APPEND code "\ninline const session ${group}[] = {\n")
    endif()
    dialogue_session(${session} s)
    cxx_bytes("${s_input}" input)
    cxx_bytes("${s_output}" output)
    cxx_bytes("${s_rest}" rest)
    string(APPEND code "    {\"${session_name}\",\n     ${input},\n     ${output},\n     ${rest},\n"
                       "     ${s_status}},\n")
  endforeach()
  if(NOT group STREQUAL "")
    string(APPEND code "};\n")
  endif()
  string(APPEND code "\n} // namespace sessions\n")
  set(${out} "${code}" PARENT_SCOPE)
endfunction()

# The commands that read nothing and answer with one fixed text.
function(fixed_answers_definition out)
  set(code "
struct fixed_answer {
    const char* word;
    std::string text;
};

inline const fixed_answer fixed_answers[] = {
")
  dialogue_fixed_answers(words)
  foreach(word IN LISTS words)
    cxx_bytes("${${word}_text}" text)
    string(APPEND code "    {\"${word}\", ${text}},\n")
  endforeach()
  string(APPEND code "};\n")
  set(${out} "${code}" PARENT_SCOPE)
endfunction()
