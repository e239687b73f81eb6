# The Windows package: a ZIP of pobblewick.exe with the README and, where the
# project has one, the licence, all at the top of one folder.
install(FILES ${PROJECT_SOURCE_DIR}/README.md DESTINATION .)
if(EXISTS ${PROJECT_SOURCE_DIR}/LICENSE)
  install(FILES ${PROJECT_SOURCE_DIR}/LICENSE DESTINATION .)
endif()

set(CPACK_GENERATOR ZIP)
set(CPACK_PACKAGE_NAME pobblewick)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_FILE_NAME pobblewick-${PROJECT_VERSION}-win64)
set(CPACK_STRIP_FILES ON)
include(CPack)
