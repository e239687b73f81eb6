# Run by cpack once it has made a package. A .deb is an ar archive of three
# files that CPack wrote (debian-binary, control.tar.gz, data.tar.gz), and
# each member's header carries the mode of its file, which the umask of
# whoever packs decided (rw-rw-r-- under umask 002). Each header is given
# rw-r--r--, as dpkg-deb writes them, so that the package is the same file
# whatever the umask.
if(NOT CPACK_GENERATOR STREQUAL "DEB")
  return()
endif()

# The mode is eight characters of octal at offset 40 of a member's 60-byte
# header; the member's size, ten characters of decimal, follows it, and each
# member is padded to an even length.
set(mode "100644  ")
find_program(DD_PROGRAM dd REQUIRED)
set(mode_file ${CPACK_TOPLEVEL_DIRECTORY}/ar_member_mode.txt)
file(WRITE ${mode_file} "${mode}")
foreach(package IN LISTS CPACK_PACKAGE_FILES)
  file(READ ${package} magic LIMIT 8)
  if(NOT magic STREQUAL "!<arch>\n")
    message(FATAL_ERROR "${package} is not an ar archive")
  endif()
  file(SIZE ${package} size)
  set(at 8)
  while(at LESS size)
    file(READ ${package} header OFFSET ${at} LIMIT 60)
    string(LENGTH "${header}" length)
    if(NOT length EQUAL 60 OR NOT header MATCHES "`\n$")
      message(FATAL_ERROR "${package} has no ar member header at offset ${at}")
    endif()
    string(SUBSTRING "${header}" 40 8 member_mode)
    string(SUBSTRING "${header}" 48 10 member_size)
    string(STRIP "${member_size}" member_size)
    if(NOT member_mode STREQUAL mode)
      math(EXPR mode_at "${at} + 40")
      execute_process(COMMAND ${DD_PROGRAM} of=${package} bs=1 seek=${mode_at} conv=notrunc
                              status=none
                      INPUT_FILE ${mode_file} COMMAND_ERROR_IS_FATAL ANY)
    endif()
    math(EXPR at "${at} + 60 + ${member_size} + ${member_size} % 2")
  endwhile()
endforeach()
