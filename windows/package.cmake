# The Windows package: a ZIP of pobblewick.exe with a short readme for Windows
# and the licence, both with Windows' line ends, all at the top of one folder.

# Writes the text file source as name in the build folder, with CR LF line
# ends, for the package; target makes it.
function(add_windows_text target name source)
  set(output ${PROJECT_BINARY_DIR}/${name})
  add_custom_command(OUTPUT ${output}
    COMMAND ${CMAKE_COMMAND} -DINPUT=${source} -DOUTPUT=${output}
            -P ${PROJECT_SOURCE_DIR}/windows/crlf.cmake
    DEPENDS ${source} ${PROJECT_SOURCE_DIR}/windows/crlf.cmake
    COMMENT "Writing ${name} with CR LF line ends")
  add_custom_target(${target} ALL DEPENDS ${output})
  install(FILES ${output} DESTINATION .)
endfunction()

add_windows_text(windows_readme README.txt ${PROJECT_SOURCE_DIR}/windows/README.txt)
add_windows_text(windows_licence LICENSE.txt ${PROJECT_SOURCE_DIR}/LICENSE)

set(CPACK_GENERATOR ZIP)
set(CPACK_PACKAGE_NAME pobblewick)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_FILE_NAME pobblewick-${PROJECT_VERSION}-win64)
set(CPACK_STRIP_FILES ON)
# The same commit gives the same ZIP. Its date is SOURCE_DATE_EPOCH, set as for
# the other packages (packaging/source_date.cmake); strip takes it too, for the
# time stamp it writes in the program's header. windows/zip_archive.cmake
# then writes the ZIP again with a fixed order and time zone.
set(CPACK_POBBLEWICK_SOURCE_DIR ${PROJECT_SOURCE_DIR})
set(CPACK_PROJECT_CONFIG_FILE ${PROJECT_SOURCE_DIR}/packaging/source_date.cmake)
set(CPACK_POST_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/windows/zip_archive.cmake)
include(CPack)
