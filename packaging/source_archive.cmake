# Run by cpack once it has made the source package, which is empty since it is
# given no folder to copy: writes the release archive in its place. CPack's own
# archive writer keeps the owners of whoever runs it and the order in which
# the folder lists its files, so the archive is written with GNU tar instead:
#
#   pobblewick-VERSION/                    the top folder
#   pobblewick-VERSION/SOURCE_DATE_EPOCH   the release's date, for builds from
#                                          the archive, which has no git history
#   pobblewick-VERSION/...                 every file git tracks, and no other
#
# with root as owner, 644 or 755 as modes, the names in byte order, and
# SOURCE_DATE_EPOCH as every time; compressed with gzip -9n, which writes no
# name or time. The same commit gives the same bytes wherever and whenever it
# is packed.

include(${CMAKE_CURRENT_LIST_DIR}/cpack_archive.cmake)
take_cpack_archive(TGZ "the source release" archive)
set(top ${CPACK_PACKAGE_FILE_NAME})
file(REAL_PATH ${CPACK_POBBLEWICK_SOURCE_DIR} sources)
set(date $ENV{SOURCE_DATE_EPOCH})
if(NOT date MATCHES "^[0-9]+$")
  message(FATAL_ERROR "the release archive needs a date: SOURCE_DATE_EPOCH, or a git checkout")
endif()

# Only a git checkout says which files are the project's.
find_program(GIT_PROGRAM git)
if(GIT_PROGRAM)
  execute_process(COMMAND ${GIT_PROGRAM} -C ${sources} rev-parse --show-toplevel
                  OUTPUT_VARIABLE checkout OUTPUT_STRIP_TRAILING_WHITESPACE
                  RESULT_VARIABLE status ERROR_QUIET)
endif()
if(NOT GIT_PROGRAM OR NOT status EQUAL 0 OR NOT checkout STREQUAL sources)
  message(FATAL_ERROR "the release archive is made from a git checkout, and ${sources} is none")
endif()
execute_process(COMMAND ${GIT_PROGRAM} -C ${sources} -c core.quotePath=false ls-files
                OUTPUT_VARIABLE tracked COMMAND_ERROR_IS_FATAL ANY)
execute_process(COMMAND ${GIT_PROGRAM} -C ${sources} status --porcelain --untracked-files=no
                OUTPUT_VARIABLE changed COMMAND_ERROR_IS_FATAL ANY)
if(NOT changed STREQUAL "")
  message(WARNING "tracked files differ from the last commit, and the archive holds them "
                  "as they are now:\n${changed}")
endif()

# The folders too, so that they unpack with the same modes whatever the umask.
# Names that git has to quote (a line feed, a quote) are not taken.
string(REGEX REPLACE "\n$" "" tracked "${tracked}")
string(REPLACE "\n" ";" tracked "${tracked}")
set(entries)
foreach(file IN LISTS tracked)
  if(file MATCHES "^\"")
    message(FATAL_ERROR "a tracked file has a name that cannot go in the list: ${file}")
  endif()
  list(APPEND entries ${file})
  get_filename_component(folder ${file} DIRECTORY)
  while(folder)
    list(APPEND entries ${folder})
    get_filename_component(folder ${folder} DIRECTORY)
  endwhile()
endforeach()
list(REMOVE_DUPLICATES entries)
list(SORT entries)
list(JOIN entries "\n" entries)

set(scratch ${CPACK_TOPLEVEL_DIRECTORY}/release)
file(REMOVE_RECURSE ${scratch})
file(MAKE_DIRECTORY ${scratch}/${top})
file(WRITE ${scratch}/${top}/SOURCE_DATE_EPOCH "${date}\n")
file(WRITE ${scratch}/files.txt "${entries}\n")

find_program(TAR_PROGRAM NAMES gtar tar)
execute_process(COMMAND ${TAR_PROGRAM} --version OUTPUT_VARIABLE version ERROR_QUIET)
if(NOT version MATCHES "GNU tar")
  message(FATAL_ERROR "the release archive is written with GNU tar, which ${TAR_PROGRAM} is not")
endif()
set(fixed --format=gnu --no-recursion --owner=root:0 --group=root:0 --mtime=@${date}
          --mode=u=rwX,go=rX)
set(tar ${scratch}/${top}.tar)
execute_process(COMMAND ${TAR_PROGRAM} --create --file=${tar} ${fixed} -C ${scratch}
                        ${top} ${top}/SOURCE_DATE_EPOCH
                COMMAND_ERROR_IS_FATAL ANY)
execute_process(COMMAND ${TAR_PROGRAM} --append --file=${tar} ${fixed}
                        "--transform=flags=r;s|^|${top}/|" -C ${sources}
                        --files-from=${scratch}/files.txt
                COMMAND_ERROR_IS_FATAL ANY)
execute_process(COMMAND ${CPACK_POBBLEWICK_GZIP} -9 --no-name --stdout ${tar} OUTPUT_FILE ${tar}.gz
                COMMAND_ERROR_IS_FATAL ANY)
file(RENAME ${tar}.gz ${archive})
