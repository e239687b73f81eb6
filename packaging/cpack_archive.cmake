# For the scripts that cpack runs once it has made a package, to write that
# package again in their own way.

# Checks that cpack made one package, with the generator given (what names it
# in the message otherwise), removes it and sets variable to its path. cpack
# goes on to copy the package even when such a script fails: with CPack's own
# archive gone, only a finished one can be copied.
function(take_cpack_archive generator what variable)
  list(LENGTH CPACK_PACKAGE_FILES count)
  if(NOT CPACK_GENERATOR STREQUAL generator OR NOT count EQUAL 1)
    message(FATAL_ERROR "${what} is one ${generator} archive, not ${CPACK_GENERATOR}")
  endif()
  file(REMOVE ${CPACK_PACKAGE_FILES})
  set(${variable} ${CPACK_PACKAGE_FILES} PARENT_SCOPE)
endfunction()
