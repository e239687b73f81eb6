# Read by cpack before it makes each package: the packages' times, and for the
# source package, the release archive written in place of CPack's own.
include(${CMAKE_CURRENT_LIST_DIR}/source_date.cmake)

if(CPACK_TOPLEVEL_TAG STREQUAL CPACK_SOURCE_TOPLEVEL_TAG)
  set(CPACK_PRE_BUILD_SCRIPTS "")
  set(CPACK_POST_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/source_archive.cmake)
endif()
