# Installing and uninstalling, and the packages where their tools are at hand.
# The install tests and the RPM install this build tree (and so write its
# install manifest), so they take turns.
foreach(use_destdir IN ITEMS ON OFF)
  if(use_destdir)
    set(name install_and_uninstall_with_destdir)
  else()
    set(name install_and_uninstall_with_prefix_alone)
  endif()
  add_test(NAME ${name}
    COMMAND ${CMAKE_COMMAND} -DBUILD_DIR=${PROJECT_BINARY_DIR} -DUSE_DESTDIR=${use_destdir}
            -DWORK_DIR=${CMAKE_CURRENT_BINARY_DIR}/${name}
            "-DEMULATOR=${CMAKE_CROSSCOMPILING_EMULATOR}"
            -DGZIP_PROGRAM=${GZIP_PROGRAM} -P ${CMAKE_CURRENT_SOURCE_DIR}/install_test.cmake)
  set_tests_properties(${name} PROPERTIES RESOURCE_LOCK build_tree_install)
endforeach()

add_test(NAME rpm_changelog_from_the_debian_entries
  COMMAND ${CMAKE_COMMAND} -DWORK_DIR=${CMAKE_CURRENT_BINARY_DIR}/rpm_changelog_test
          -P ${CMAKE_CURRENT_SOURCE_DIR}/rpm_changelog_test.cmake)

find_program(DPKG_DEB dpkg-deb)
find_program(DPKG_SHLIBDEPS dpkg-shlibdeps)
if(DPKG_DEB AND DPKG_SHLIBDEPS)
  add_test(NAME debian_package
    COMMAND ${CMAKE_COMMAND} -DGENERATOR=DEB -DSOURCE_DIR=${PROJECT_SOURCE_DIR}
            -DWORK_DIR=${CMAKE_CURRENT_BINARY_DIR}/package_test
            -DGZIP_PROGRAM=${GZIP_PROGRAM} -P ${CMAKE_CURRENT_SOURCE_DIR}/package_test.cmake)
  set_tests_properties(debian_package PROPERTIES TIMEOUT 900)
endif()

find_program(RPMBUILD rpmbuild)
if(RPMBUILD AND NOT POBBLEWICK_DEBIAN_LAYOUT)
  add_test(NAME rpm_package
    COMMAND ${CMAKE_COMMAND} -DGENERATOR=RPM -DBUILD_DIR=${PROJECT_BINARY_DIR}
            -DWORK_DIR=${CMAKE_CURRENT_BINARY_DIR}/rpm_test
            "-DEMULATOR=${CMAKE_CROSSCOMPILING_EMULATOR}"
            -DGZIP_PROGRAM=${GZIP_PROGRAM} -P ${CMAKE_CURRENT_SOURCE_DIR}/package_test.cmake)
  set_tests_properties(rpm_package PROPERTIES RESOURCE_LOCK build_tree_install)
endif()
