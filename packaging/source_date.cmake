# Read by cpack before it makes a package: the times inside the package are
# SOURCE_DATE_EPOCH, and where that is not set, the date of the last commit of
# the checkout the build came from, so that two builds of one commit give the
# same package. Outside a git checkout, the files' own times are kept.
if(NOT DEFINED ENV{SOURCE_DATE_EPOCH})
  find_program(GIT_PROGRAM git)
  if(GIT_PROGRAM)
    execute_process(COMMAND ${GIT_PROGRAM} -C ${CPACK_POBBLEWICK_SOURCE_DIR} log -1 --format=%ct
                    OUTPUT_VARIABLE commit_time OUTPUT_STRIP_TRAILING_WHITESPACE
                    RESULT_VARIABLE status ERROR_QUIET)
    if(status EQUAL 0 AND commit_time MATCHES "^[0-9]+$")
      set(ENV{SOURCE_DATE_EPOCH} ${commit_time})
    endif()
  endif()
endif()
