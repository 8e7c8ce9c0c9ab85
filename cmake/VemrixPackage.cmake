# The Debian package (scripts/package.sh): the install rules' files under /usr, with the
# libraries' packages worked out from the programs (dpkg-shlibdeps) and the font the window
# asks for by name.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME vemrix)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Vemrix Bench")
set(CPACK_PACKAGE_CONTACT "${VEMRIX_CONTACT}")
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "${VEMRIX_HOMEPAGE}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "validate and benchmark x87 implementations of a polar complex sum")
# Lines of at most 79 characters: dpkg shows them as they are, indented by one.
string(CONCAT CPACK_PACKAGE_DESCRIPTION
  "Vemrix Bench validates and benchmarks 38 implementations of one numeric\n"
  "routine, Vemrix: the polar form of the sum of two complex numbers given in\n"
  "polar form, in x87 extended, double and single precision, most of them\n"
  "hand-ordered x87 instruction sequences. It runs each exactly as written,\n"
  "catches its floating-point traps, times it to a repeatable score and writes\n"
  "report files that name the machine. vemrix is the window (and, with -B or -V,\n"
  "an unattended run that needs no display); vemrix-cli the same logic for\n"
  "scripts.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_VEMRIX_OBJCOPY ${CMAKE_OBJCOPY})
set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/VemrixStripSections.cmake)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)  # vemrix_<version>_<architecture>.deb
set(CPACK_DEBIAN_PACKAGE_SECTION science)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-dejavu-extra")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(CPack)
