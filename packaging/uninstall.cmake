# Removes every file that the last `cmake --install` of a build wrote, as the
# install recorded them (DESTDIR included), and then the record, since nothing
# of it is installed any more. Folders stay: others may keep files in them.
#
#   cmake -DRECORD=BUILD/installed_files.txt -P uninstall.cmake

if(NOT EXISTS "${RECORD}")
  message(STATUS "Nothing to uninstall: nothing was installed from this build "
                 "(there is no ${RECORD})")
  return()
endif()

file(STRINGS "${RECORD}" installed)
foreach(path IN LISTS installed)
  if(EXISTS "${path}" OR IS_SYMLINK "${path}")
    message(STATUS "Removing: ${path}")
    file(REMOVE "${path}")
    if(EXISTS "${path}" OR IS_SYMLINK "${path}")
      message(FATAL_ERROR "could not remove ${path}")
    endif()
  else()
    message(STATUS "Already gone: ${path}")
  endif()
endforeach()
file(REMOVE "${RECORD}")
