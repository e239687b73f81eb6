# Helpers for the tests that install the program: running what was installed,
# checking the files that come with it, and stopping with a message when a step
# fails.

# The installed manual page and the packaged changelog are compressed: the
# tests pass GZIP_PROGRAM, the gzip the build found, to read them.

# Runs a command, and fails the test unless it succeeds.
function(run_step)
  execute_process(COMMAND ${ARGV} RESULT_VARIABLE status OUTPUT_VARIABLE output
                  ERROR_VARIABLE output)
  if(NOT status EQUAL 0)
    string(REPLACE ";" " " command "${ARGV}")
    message(FATAL_ERROR "${command} failed (${status}):\n${output}")
  endif()
endfunction()

# Reads the install directories of the build in build_dir, as GNUInstallDirs
# completes them: bindir, mandir, docdir and datarootdir, relative to the prefix.
function(read_install_dirs build_dir)
  load_cache(${build_dir} READ_WITH_PREFIX cached_ CMAKE_INSTALL_BINDIR CMAKE_INSTALL_DATAROOTDIR
             CMAKE_INSTALL_MANDIR CMAKE_INSTALL_DOCDIR)
  set(datarootdir ${cached_CMAKE_INSTALL_DATAROOTDIR})
  set(mandir ${cached_CMAKE_INSTALL_MANDIR})
  if(NOT mandir)
    set(mandir ${datarootdir}/man)
  endif()
  set(docdir ${cached_CMAKE_INSTALL_DOCDIR})
  if(NOT docdir)
    set(docdir ${datarootdir}/doc/pobblewick)
  endif()
  set(bindir ${cached_CMAKE_INSTALL_BINDIR} PARENT_SCOPE)
  set(datarootdir ${datarootdir} PARENT_SCOPE)
  set(mandir ${mandir} PARENT_SCOPE)
  set(docdir ${docdir} PARENT_SCOPE)
endfunction()

include(${CMAKE_CURRENT_LIST_DIR}/dialogue.cmake)

# Checks that the program at path answers a leave as the session
# tests/dialogue/sessions/leaving/quit_y says: every byte and the status. Its
# input is written to WORK_DIR, the scratch folder of the calling test. A
# program built for another processor runs under EMULATOR, where one is given.
function(expect_program_runs path)
  if(NOT EXISTS ${path})
    message(FATAL_ERROR "no program at ${path}")
  endif()
  dialogue_session(leaving/quit_y leave)
  bytes_of_hex("${leave_input}" input)
  bytes_of_hex("${leave_output}" expected)
  file(WRITE ${WORK_DIR}/leave.txt "${input}")
  execute_process(COMMAND ${EMULATOR} ${path} INPUT_FILE ${WORK_DIR}/leave.txt
                  OUTPUT_VARIABLE output RESULT_VARIABLE status)
  if(NOT status EQUAL leave_status OR NOT output STREQUAL expected)
    message(FATAL_ERROR "${path} ended with ${status} and wrote:\n${output}")
  endif()
endfunction()

# Checks that the compressed page at path is the page the build made (page),
# with the project's version on its title line, and that man renders it
# without a warning where man is installed.
function(expect_manual_page path page)
  execute_process(COMMAND ${GZIP_PROGRAM} -dc ${path} OUTPUT_VARIABLE installed
                  RESULT_VARIABLE status)
  file(READ ${page} built)
  if(NOT status EQUAL 0 OR NOT installed STREQUAL built)
    message(FATAL_ERROR "${path} is not the page in ${page}")
  endif()
  set(title ".TH POBBLEWICK 6 2026-12-22 \"Pobblewick 0.01\" \"Games Manual\"\n")
  string(FIND "${installed}" "${title}" at)
  if(NOT at EQUAL 0)
    message(FATAL_ERROR "${path} does not start with ${title}")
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

# Checks that the file at path was compressed with gzip -9n: no name and no
# time in its header, and maximum compression.
function(expect_gzip_without_name_or_time path)
  file(READ ${path} header LIMIT 10 HEX)
  if(NOT header STREQUAL "1f8b0800000000000203")
    message(FATAL_ERROR "${path} starts with ${header}, not as gzip -9n writes on Unix")
  endif()
endfunction()

# Checks that the program at path was stripped as Debian's tools strip: no
# symbols, no .comment, no plain .note, but its build id.
function(expect_stripped path)
  find_program(READELF_PROGRAM readelf REQUIRED)
  execute_process(COMMAND ${READELF_PROGRAM} --section-headers --wide ${path}
                  OUTPUT_VARIABLE sections RESULT_VARIABLE status)
  if(NOT status EQUAL 0 OR sections MATCHES " \\.(symtab|debug_[a-z]+|comment|note) "
     OR NOT sections MATCHES " \\.note\\.gnu\\.build-id ")
    message(FATAL_ERROR "${path} is not stripped as a package's program is:\n${sections}")
  endif()
endfunction()
