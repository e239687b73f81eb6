# Run by cpack between installing into its staging folder and making the
# package: everything there takes SOURCE_DATE_EPOCH as its time. The .deb's
# writer sets that time itself, but rpmbuild only brings later times down to
# it, so a file installed before the last commit (the licence of a checkout)
# would keep its own.
if(NOT DEFINED ENV{SOURCE_DATE_EPOCH})
  return()
endif()
file(GLOB_RECURSE entries LIST_DIRECTORIES true ${CPACK_TEMPORARY_INSTALL_DIRECTORY}/*)
if(entries)
  execute_process(COMMAND touch --no-dereference --date=@$ENV{SOURCE_DATE_EPOCH} ${entries}
                  COMMAND_ERROR_IS_FATAL ANY)
endif()
