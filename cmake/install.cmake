# Install rules and the Debian package: hexgen and hexpaths in bin/, the
# launcher in libexec/hexpaths/, the manual pages in share/man/man1/.
# Checked by tests/install_test.sh, which installs into a temporary prefix,
# moves it, runs the programs from there, renders both pages and builds and
# unpacks the Debian package.

# The runner finds the launcher at ../libexec/hexpaths/ from the hexpaths
# executable, so that a moved prefix keeps working: these two places are
# fixed relative to each other, whatever GNUInstallDirs would choose.
install(TARGETS hexgen hexpaths RUNTIME DESTINATION bin)
install(TARGETS hexpaths-launch RUNTIME DESTINATION libexec/hexpaths)

# The pages are written by hand; the build fills in the version.
foreach(page hexgen.1 hexpaths.1)
  configure_file(${PROJECT_SOURCE_DIR}/man/${page} ${PROJECT_BINARY_DIR}/man/${page} @ONLY)
  install(FILES ${PROJECT_BINARY_DIR}/man/${page} DESTINATION share/man/man1)
endforeach()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME hexpaths)
set(CPACK_PACKAGE_CONTACT "hexpaths maintainers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "test data for a path-counting task on a hexagonal grid")
set(CPACK_PACKAGE_DESCRIPTION
    "hexgen writes the twenty test cases of the task; hexpaths answers, checks and draws cases, judges and stress-tests solutions and writes the data set as a problem package.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION devel)
# The shared libraries the programs link (the C library, libzip, libcrypto, the
# C++ runtime) become Depends through dpkg-shlibdeps; judge and stress build
# and run solutions with these when they are there.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "g++, gcc, python3")
include(CPack)
