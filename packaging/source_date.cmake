# The times inside the packages: SOURCE_DATE_EPOCH where it is set; else the
# date recorded in the file SOURCE_DATE_EPOCH of a release archive's sources;
# else the date of the last commit of the git checkout the sources are. So
# two builds of one commit, from the checkout or from its archive, give the
# same package. With none of these (sources copied without their history),
# the newest time among the sources' own files, which the same copy always
# gives again.
set(recorded_date ${CPACK_POBBLEWICK_SOURCE_DIR}/SOURCE_DATE_EPOCH)
if(DEFINED ENV{SOURCE_DATE_EPOCH})
  # Given by whoever builds, as distributions do.
elseif(EXISTS ${recorded_date})
  file(READ ${recorded_date} date)
  string(STRIP "${date}" date)
  if(NOT date MATCHES "^[0-9]+$")
    message(FATAL_ERROR "${recorded_date} holds no date in seconds since 1970: ${date}")
  endif()
  set(ENV{SOURCE_DATE_EPOCH} ${date})
else()
  # Only the sources' own checkout: sources unpacked inside some other
  # repository must not take its date.
  find_program(GIT_PROGRAM git)
  if(GIT_PROGRAM)
    file(REAL_PATH ${CPACK_POBBLEWICK_SOURCE_DIR} sources)
    execute_process(COMMAND ${GIT_PROGRAM} -C ${sources} rev-parse --show-toplevel
                    OUTPUT_VARIABLE checkout OUTPUT_STRIP_TRAILING_WHITESPACE
                    RESULT_VARIABLE status ERROR_QUIET)
    if(status EQUAL 0 AND checkout STREQUAL sources)
      execute_process(COMMAND ${GIT_PROGRAM} -C ${sources} log -1 --format=%ct
                      OUTPUT_VARIABLE commit_time OUTPUT_STRIP_TRAILING_WHITESPACE
                      RESULT_VARIABLE status ERROR_QUIET)
      if(status EQUAL 0 AND commit_time MATCHES "^[0-9]+$")
        set(ENV{SOURCE_DATE_EPOCH} ${commit_time})
      endif()
    endif()
  endif()
endif()
if(NOT DEFINED ENV{SOURCE_DATE_EPOCH})
  file(GLOB_RECURSE source_files LIST_DIRECTORIES false ${CPACK_POBBLEWICK_SOURCE_DIR}/*)
  set(newest 0)
  foreach(source_file IN LISTS source_files)
    # Not what a build wrote inside the sources, nor what npm fetched.
    if(source_file MATCHES "/(build|node_modules|\\.git)/")
      continue()
    endif()
    file(TIMESTAMP ${source_file} file_time "%s" UTC)
    if(file_time GREATER newest)
      set(newest ${file_time})
    endif()
  endforeach()
  set(ENV{SOURCE_DATE_EPOCH} ${newest})
endif()
