# What `cmake --install` puts where (GNU layout): the two programs, the desktop entry with its
# icon and AppStream metainfo, and a manual page for each program made from its own help, so
# that the pages say what the programs do.
include(GNUInstallDirs)

set(VEMRIX_APP_ID org.vemrix.Bench)

install(TARGETS vemrix vemrix-cli RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${PROJECT_SOURCE_DIR}/data/${VEMRIX_APP_ID}.desktop
  DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${PROJECT_SOURCE_DIR}/src/app/icons/vemrix.svg
  DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps
  RENAME ${VEMRIX_APP_ID}.svg)
configure_file(${PROJECT_SOURCE_DIR}/data/${VEMRIX_APP_ID}.metainfo.xml.in
  ${PROJECT_BINARY_DIR}/data/${VEMRIX_APP_ID}.metainfo.xml @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/data/${VEMRIX_APP_ID}.metainfo.xml
  DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)

# help2man runs the built programs; their --help and --version need no display. vemrix-cli's
# page takes --help-all, which holds every command's options, output and exit codes.
find_program(VEMRIX_HELP2MAN help2man)
if(VEMRIX_HELP2MAN)
  set(man_dir ${PROJECT_BINARY_DIR}/man)
  file(MAKE_DIRECTORY ${man_dir})
  # A sanitizer build's programs would report the application object's allocations as leaks.
  set(help2man ${CMAKE_COMMAND} -E env ASAN_OPTIONS=detect_leaks=0 ${VEMRIX_HELP2MAN} --no-info)
  add_custom_command(OUTPUT ${man_dir}/vemrix.1
    COMMAND ${help2man} --name "validate and benchmark the Vemrix candidates, in a window or unattended"
            --output ${man_dir}/vemrix.1 $<TARGET_FILE:vemrix>
    DEPENDS vemrix VERBATIM)
  add_custom_command(OUTPUT ${man_dir}/vemrix-cli.1
    COMMAND ${help2man} --name "the Vemrix candidates without a window, for scripting and debugging"
            --help-option=--help-all --output ${man_dir}/vemrix-cli.1 $<TARGET_FILE:vemrix-cli>
    DEPENDS vemrix-cli VERBATIM)
  add_custom_target(vemrix_man_pages ALL DEPENDS ${man_dir}/vemrix.1 ${man_dir}/vemrix-cli.1)
  install(FILES ${man_dir}/vemrix.1 ${man_dir}/vemrix-cli.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
else()
  message(STATUS "help2man missing: no manual pages (scripts/install-deps.sh package installs it)")
endif()
