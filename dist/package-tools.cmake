# Read by cpack before it makes a package (CPACK_PROJECT_CONFIG_FILE). The
# Debian package's Depends are computed by dpkg-shlibdeps from the programs,
# which CPack finds with file; without either, CPack would make a package
# with no Depends at all, or stop with a message that does not say what to
# install. Here packaging stops first, naming the packages.
if(CPACK_GENERATOR STREQUAL "DEB")
  find_program(QUILLET_DPKG_SHLIBDEPS dpkg-shlibdeps)
  find_program(QUILLET_FILE file)
  if(NOT QUILLET_DPKG_SHLIBDEPS OR NOT QUILLET_FILE)
    message(FATAL_ERROR
      "The Debian package's dependencies are computed by dpkg-shlibdeps (package dpkg-dev), "
      "which needs file (package file), and one of them is not installed: no package was made. "
      "Install them with tools/install-deps --package, then run cpack -G DEB again.")
  endif()
endif()
