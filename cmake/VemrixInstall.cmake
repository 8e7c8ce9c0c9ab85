# What `cmake --install` puts where (GNU layout): the two programs, the desktop entry with its
# icon and AppStream metainfo, a manual page for each program made from its own help, so that
# the pages say what the programs do, and the licence and changelog as Debian keeps them. Man
# pages and the changelog are installed gzipped, as man and Debian expect them.
include(GNUInstallDirs)

set(VEMRIX_APP_ID org.vemrix.Bench)
# One place for the project's address: the metainfo, the package and its copyright file name it.
set(VEMRIX_HOMEPAGE "https://vemrix.c-seed-ce62ba75.example/")
set(VEMRIX_CONTACT "Vemrix Bench maintainers <maintainers@users.noreply.c-seed-ce62ba75.example>")
set(doc_dir ${PROJECT_BINARY_DIR}/doc)
file(MAKE_DIRECTORY ${doc_dir})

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

# The copyright file in Debian's machine-readable form, with the licence of LICENSE as its
# text: each line indented, an empty one written " .".
file(READ ${PROJECT_SOURCE_DIR}/LICENSE license)
string(REGEX REPLACE "^[^\n]*\n\n[^\n]*\n\n" "" license "${license}")  # title and copyright line
string(REGEX REPLACE "\n$" "" license "${license}")
string(REPLACE "\n\n" "\n.\n" license "${license}")
string(REPLACE "\n" "\n " VEMRIX_LICENSE_TEXT " ${license}")
configure_file(${PROJECT_SOURCE_DIR}/data/copyright.in ${doc_dir}/copyright @ONLY)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/LICENSE)

# A gzipped copy of each file, beside the file (gzip -n: no name or time stamp, so the same
# content gives the same bytes).
function(vemrix_gzipped output input)
  add_custom_command(OUTPUT ${output}
    COMMAND gzip -9n --stdout ${input} > ${output}
    DEPENDS ${input})
endfunction()
vemrix_gzipped(${doc_dir}/changelog.gz ${PROJECT_SOURCE_DIR}/data/changelog)
add_custom_target(vemrix_changelog ALL DEPENDS ${doc_dir}/changelog.gz)
install(FILES ${doc_dir}/copyright ${doc_dir}/changelog.gz DESTINATION ${CMAKE_INSTALL_DOCDIR})

# help2man runs the built programs; their --help and --version need no display. vemrix-cli's
# page takes --help-all, which holds every command's options, output and exit codes.
find_program(VEMRIX_HELP2MAN help2man)
if(VEMRIX_HELP2MAN)
  set(man_dir ${PROJECT_BINARY_DIR}/man)
  file(MAKE_DIRECTORY ${man_dir})
  # A sanitizer build's programs would report the application object's allocations as leaks.
  set(help2man ${CMAKE_COMMAND} -E env ASAN_OPTIONS=detect_leaks=0 ${VEMRIX_HELP2MAN} --no-info)
  # vemrix.1 adds what its help has no room for: the files it reads and writes, and the
  # environment it looks at.
  add_custom_command(OUTPUT ${man_dir}/vemrix.1
    COMMAND ${help2man} --name "validate and benchmark the Vemrix candidates, in a window or unattended"
            --include ${PROJECT_SOURCE_DIR}/data/vemrix.h2m --output ${man_dir}/vemrix.1 $<TARGET_FILE:vemrix>
    DEPENDS vemrix ${PROJECT_SOURCE_DIR}/data/vemrix.h2m VERBATIM)
  add_custom_command(OUTPUT ${man_dir}/vemrix-cli.1
    COMMAND ${help2man} --name "the Vemrix candidates without a window, for scripting and debugging"
            --help-option=--help-all --output ${man_dir}/vemrix-cli.1 $<TARGET_FILE:vemrix-cli>
    DEPENDS vemrix-cli VERBATIM)
  vemrix_gzipped(${man_dir}/vemrix.1.gz ${man_dir}/vemrix.1)
  vemrix_gzipped(${man_dir}/vemrix-cli.1.gz ${man_dir}/vemrix-cli.1)
  add_custom_target(vemrix_man_pages ALL DEPENDS ${man_dir}/vemrix.1.gz ${man_dir}/vemrix-cli.1.gz)
  install(FILES ${man_dir}/vemrix.1.gz ${man_dir}/vemrix-cli.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
else()
  message(STATUS "help2man missing: no manual pages (scripts/install-deps.sh package installs it)")
endif()
