# Run by cpack once it has made the ZIP: writes it again from the same staged
# files, so that the same commit gives the same bytes wherever, whenever and
# with whatever time zone and umask it is packed (by the same user: each entry
# records its numeric owner and group). CPack's own ZIP takes its entries in
# the order the file system lists the staging folder, and writes each entry's
# DOS date in the local time zone. Here:
#
#   pobblewick-VERSION-win64/FILE   every staged file, no folder entries,
#                                   the names in byte order
#
# each entry dated SOURCE_DATE_EPOCH (set before packing by
# packaging/source_date.cmake, as for the other packages), its DOS date in
# UTC, with the mode the install gave it (644, or 755 for the program).
if(NOT "$ENV{SOURCE_DATE_EPOCH}" MATCHES "^[0-9]+$")
  message(FATAL_ERROR "the ZIP needs a date: SOURCE_DATE_EPOCH")
endif()

include(${CPACK_POBBLEWICK_SOURCE_DIR}/packaging/cpack_archive.cmake)
take_cpack_archive(ZIP "the Windows package" archive)

set(top ${CPACK_TOPLEVEL_DIRECTORY})
file(GLOB_RECURSE files LIST_DIRECTORIES false RELATIVE ${top}
     ${CPACK_TEMPORARY_INSTALL_DIRECTORY}/*)
list(SORT files)
list(JOIN files "\n" files)
set(list_file ${top}/zip_entries.txt)
file(WRITE ${list_file} "${files}\n")

execute_process(
  COMMAND ${CMAKE_COMMAND} -E env TZ=UTC0 SOURCE_DATE_EPOCH=$ENV{SOURCE_DATE_EPOCH}
          ${CMAKE_COMMAND} -E tar cf ${archive}.new --format=zip --files-from=${list_file}
  WORKING_DIRECTORY ${top}
  COMMAND_ERROR_IS_FATAL ANY)
file(RENAME ${archive}.new ${archive})
