# The Debian package, made by `cpack` from a build configured the way Debian
# lays out games (the `debian` preset: -DCMAKE_INSTALL_BINDIR=games), so that
# the program lands in /usr/games and its page in /usr/share/man/man6.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME pobblewick)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "cheeky little console that declines to be useful")
set(CPACK_PACKAGE_DESCRIPTION
  "Pobblewick greets you, lists its command words and answers each one typed
at its prompt: it refuses to calculate, pretends to ask for the root
password and rejects every entry, puts three questions to you about
penguins, and lets you leave once you have said you really mean it.")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "Pobblewick developers <pobblewick@example.org>")
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
include(CPack)
