# Helpers for the tests that install the program: running what was installed,
# and stopping with a message when a step fails.

# Runs a command, and fails the test unless it succeeds.
function(run_step)
  execute_process(COMMAND ${ARGV} RESULT_VARIABLE status OUTPUT_VARIABLE output
                  ERROR_VARIABLE output)
  if(NOT status EQUAL 0)
    string(REPLACE ";" " " command "${ARGV}")
    message(FATAL_ERROR "${command} failed (${status}):\n${output}")
  endif()
endfunction()

# Checks that the program at path greets, asks and says goodbye, with status 0.
function(expect_program_runs path)
  if(NOT EXISTS ${path})
    message(FATAL_ERROR "no program at ${path}")
  endif()
  file(WRITE ${CMAKE_CURRENT_BINARY_DIR}/leave.txt "quit\ny\n")
  execute_process(COMMAND ${path} INPUT_FILE ${CMAKE_CURRENT_BINARY_DIR}/leave.txt
                  OUTPUT_VARIABLE output RESULT_VARIABLE status)
  string(CONCAT expected
    "\nPobblewick v0.01 alpha\n\nRecognized commands:\n"
    "\ncalc          calculate"
    "\nroot          become root"
    "\nhelp          list valid commands"
    "\nexit          exit the program"
    "\nquit          same as quit"
    "\ntux"
    "\n\nWhat is thy bidding, O Master?\n>"
    "\n\nDo you really want to leave? (y/n) See ya 'round!")
  if(NOT status EQUAL 0 OR NOT output STREQUAL expected)
    message(FATAL_ERROR "${path} ended with ${status} and wrote:\n${output}")
  endif()
endfunction()

# Checks that the compressed page at path is the committed page, and that
# man renders it without a warning where man is installed.
function(expect_manual_page path source)
  find_program(GZIP_PROGRAM gzip REQUIRED)
  execute_process(COMMAND ${GZIP_PROGRAM} -dc ${path} OUTPUT_VARIABLE page RESULT_VARIABLE status)
  file(READ ${source} committed)
  if(NOT status EQUAL 0 OR NOT page STREQUAL committed)
    message(FATAL_ERROR "${path} is not the page in ${source}")
  endif()
  find_program(MAN_PROGRAM man)
  if(MAN_PROGRAM)
    execute_process(COMMAND ${CMAKE_COMMAND} -E env MANWIDTH=80 ${MAN_PROGRAM} --warnings -l ${path}
                    OUTPUT_VARIABLE shown ERROR_VARIABLE warnings)
    if(NOT warnings STREQUAL "" OR NOT shown MATCHES "pobblewick - a cheeky little console")
      message(FATAL_ERROR "man -l ${path} warned:\n${warnings}")
    endif()
  endif()
endfunction()
