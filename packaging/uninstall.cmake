# Removes every file that the last `cmake --install` of a build wrote, at the
# paths its install_manifest.txt records (which hold any DESTDIR already), and
# then the manifest, since nothing of it is installed any more. Folders stay:
# others may keep files in them.
#
#   cmake -DMANIFEST=BUILD/install_manifest.txt -P uninstall.cmake

if(NOT EXISTS "${MANIFEST}")
  message(STATUS "Nothing to uninstall: nothing was installed from this build "
                 "(there is no ${MANIFEST})")
  return()
endif()

file(STRINGS "${MANIFEST}" installed)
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
file(REMOVE "${MANIFEST}")
