# The Debian package (scripts/package.sh): the install rules' files under /usr, with the
# libraries' packages worked out from the programs (dpkg-shlibdeps) and the font the window
# asks for by name.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME vemrix)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Vemrix Bench")
set(CPACK_PACKAGE_CONTACT "Vemrix Bench maintainers <maintainers@users.noreply.c-seed-ce62ba75.example>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "validate and benchmark x87 implementations of a polar complex sum")
string(CONCAT CPACK_PACKAGE_DESCRIPTION
  "Vemrix Bench validates and benchmarks 38 implementations of one numeric routine, Vemrix:\n"
  "the polar form of the sum of two complex numbers given in polar form, in x87 extended,\n"
  "double and single precision, most of them hand-ordered x87 instruction sequences. It\n"
  "runs each exactly as written, catches its floating-point traps, times it to a repeatable\n"
  "score and writes report files that name the machine. vemrix is the window (and, with -B\n"
  "or -V, an unattended run that needs no display); vemrix-cli the same logic for scripts.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)  # vemrix_<version>_<architecture>.deb
set(CPACK_DEBIAN_PACKAGE_SECTION science)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-dejavu-extra")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(CPack)
