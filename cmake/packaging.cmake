# Installation and packages, made with cpack in a build folder:
# - Linux: a .deb with the programs in bin/, the manual pages gzipped in share/man/man1/ and
#   their Japanese translations in share/man/ja/man1/, the message catalogues in share/locale/
#   (cmake/translations.cmake), and README and docs/ (gzipped), copyright and changelog in
#   share/doc/linesift-hitjump/, the sample settings and the sample logs of the examples in
#   its examples/.
# - Windows (the mingw-w64 build): a .zip with the two programs, their manuals (man/windows/)
#   and the licence as plain ASCII text with CR LF line ends, readmes for Windows users in
#   Japanese and English (UTF-8 with a byte-order mark, CR LF), the README and docs/, the
#   sample settings and the sample logs of the readmes' examples, in one folder.
# Debian already has a package called logtools: the package is named after its programs.
set(CPACK_PACKAGE_NAME linesift-hitjump)
set(CMAKE_INSTALL_DOCDIR share/doc/${CPACK_PACKAGE_NAME} CACHE PATH "Documentation (DOCDIR)")
include(GNUInstallDirs)
set(LINESIFT_HITJUMP_MAINTAINER
  "Seed 45d97b76 maintainers <maintainers@users.noreply.c-seed-45d97b76.example>"
  CACHE STRING "Maintainer named in the .deb")
set(debian ${CMAKE_CURRENT_LIST_DIR}/debian)

# The manual pages: man/ for Linux, man/windows/ for the Windows programs; a package made
# while one is missing goes without it.
if(WIN32)
  set(man_folder ${CMAKE_SOURCE_DIR}/man/windows)
else()
  set(man_folder ${CMAKE_SOURCE_DIR}/man)
endif()
set(man_pages linesift hitjump)
foreach(page IN LISTS man_pages)
  if(NOT EXISTS ${man_folder}/${page}.1)
    message(WARNING "${man_folder}/${page}.1 is missing: packages made now lack its manual page")
    list(REMOVE_ITEM man_pages ${page})
  endif()
endforeach()
# Their translations on Linux: man/LANG/, installed where man finds them for a locale of the
# language (share/man/LANG/man1), in UTF-8.
set(man_languages ja)

# A file made for the packages from a source by a command that writes it to standard output:
# make_file(OUTPUT SOURCE COMMAND...).
set(made_files "")
# The documents that the README links to, in docs/.
file(GLOB doc_pages CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/docs/*.md)
function(make_file output source)
  cmake_path(GET output PARENT_PATH dir)
  add_custom_command(OUTPUT ${output}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${dir}
    COMMAND ${ARGN} > ${output}
    DEPENDS ${source} VERBATIM)
  set(made_files ${made_files} ${output} PARENT_SCOPE)
endfunction()

if(WIN32)
  install(TARGETS linesift hitjump RUNTIME DESTINATION .)
  install(FILES README.md DESTINATION .)
  install(FILES ${doc_pages} DESTINATION docs)
  # The Windows settings example: an .exe and its template, without a line end. The sample
  # logs, so that the README's examples run in the unpacked folder.
  install(FILES examples/hitjump-windows.ini DESTINATION examples RENAME hitjump.ini)
  install(FILES examples/app.log examples/app-sjis.log examples/app-utf16.log DESTINATION examples)
  # The licence and the manuals of the Windows programs as text that Notepad shows as intended
  # in any code page (plain ASCII, CR LF); the manuals are formatted by the build machine's
  # groff.
  set(windows_text ${CMAKE_CURRENT_LIST_DIR}/windows_text.cmake)
  add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/LICENSE.txt
    COMMAND ${CMAKE_COMMAND} -DINPUT=${CMAKE_SOURCE_DIR}/LICENSE
      -DOUTPUT=${CMAKE_BINARY_DIR}/LICENSE.txt -P ${windows_text}
    DEPENDS ${CMAKE_SOURCE_DIR}/LICENSE ${windows_text} VERBATIM)
  list(APPEND made_files ${CMAKE_BINARY_DIR}/LICENSE.txt)
  install(FILES ${CMAKE_BINARY_DIR}/LICENSE.txt DESTINATION .)
  # The readmes for Windows users, in Japanese and in English (cmake/zip/): UTF-8 behind a
  # byte-order mark, CR LF line ends.
  set(zip_readme ${CMAKE_CURRENT_LIST_DIR}/zip_readme.cmake)
  foreach(language ja en)
    set(source ${CMAKE_CURRENT_LIST_DIR}/zip/readme-${language}.txt)
    set(output ${CMAKE_BINARY_DIR}/readme-${language}.txt)
    add_custom_command(OUTPUT ${output}
      COMMAND ${CMAKE_COMMAND} -DINPUT=${source} -DOUTPUT=${output} -P ${zip_readme}
      DEPENDS ${source} ${zip_readme} VERBATIM)
    list(APPEND made_files ${output})
    install(FILES ${output} DESTINATION .)
  endforeach()
  find_program(GROFF groff)
  if(man_pages AND NOT GROFF)
    message(WARNING "groff not found: the .zip will lack the manual pages")
    set(man_pages "")
  endif()
  foreach(page IN LISTS man_pages)
    set(source ${man_folder}/${page}.1)
    set(output ${CMAKE_BINARY_DIR}/man/${page}.txt)
    add_custom_command(OUTPUT ${output}
      COMMAND ${CMAKE_COMMAND} -DINPUT=${source} -DOUTPUT=${output} -DGROFF=${GROFF}
        -P ${windows_text}
      DEPENDS ${source} ${windows_text} VERBATIM)
    list(APPEND made_files ${output})
    install(FILES ${output} DESTINATION .)
  endforeach()
  set(CPACK_GENERATOR ZIP)
  set(CPACK_PACKAGE_FILE_NAME ${CPACK_PACKAGE_NAME}-${PROJECT_VERSION}-win64)
else()
  install(TARGETS linesift hitjump RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  # Debian's machine-readable copyright file: cmake/debian/copyright, then the licence's
  # terms from LICENSE (from "Permission" on) as the text of its License field.
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
    ${debian}/copyright ${CMAKE_SOURCE_DIR}/LICENSE)
  file(READ ${debian}/copyright copyright)
  file(READ ${CMAKE_SOURCE_DIR}/LICENSE licence)
  string(FIND "${licence}" "Permission" terms_start)
  string(SUBSTRING "${licence}" ${terms_start} -1 terms)
  string(STRIP "${terms}" terms)
  string(REGEX REPLACE "\n\n" "\n.\n" terms "${terms}")
  string(REPLACE "\n" "\n " terms "${terms}")
  file(WRITE ${CMAKE_BINARY_DIR}/copyright "${copyright} ${terms}\n")
  install(FILES ${CMAKE_BINARY_DIR}/copyright DESTINATION ${CMAKE_INSTALL_DOCDIR})
  # The sample settings, and the sample logs that the examples of the README and the manuals
  # search.
  install(FILES examples/hitjump.ini examples/app.log examples/app-sjis.log
    examples/app-utf16.log DESTINATION ${CMAKE_INSTALL_DOCDIR}/examples)
  # Manual pages, changelog, the README and docs/ (documents over 4 KB) compressed as Debian wants:
  # gzip -9, without a time stamp.
  make_file(${CMAKE_BINARY_DIR}/README.md.gz ${CMAKE_SOURCE_DIR}/README.md
    gzip -9nc ${CMAKE_SOURCE_DIR}/README.md)
  install(FILES ${CMAKE_BINARY_DIR}/README.md.gz DESTINATION ${CMAKE_INSTALL_DOCDIR})
  foreach(source IN LISTS doc_pages)
    cmake_path(GET source FILENAME name)
    make_file(${CMAKE_BINARY_DIR}/docs/${name}.gz ${source} gzip -9nc ${source})
    install(FILES ${CMAKE_BINARY_DIR}/docs/${name}.gz DESTINATION ${CMAKE_INSTALL_DOCDIR}/docs)
  endforeach()
  foreach(page IN LISTS man_pages)
    set(source ${CMAKE_SOURCE_DIR}/man/${page}.1)
    make_file(${CMAKE_BINARY_DIR}/man/${page}.1.gz ${source} gzip -9nc ${source})
    install(FILES ${CMAKE_BINARY_DIR}/man/${page}.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
    foreach(language IN LISTS man_languages)
      set(source ${CMAKE_SOURCE_DIR}/man/${language}/${page}.1)
      if(NOT EXISTS ${source})
        message(WARNING "${source} is missing: packages made now lack it")
        continue()
      endif()
      set(output ${CMAKE_BINARY_DIR}/man/${language}/${page}.1.gz)
      make_file(${output} ${source} gzip -9nc ${source})
      install(FILES ${output} DESTINATION ${CMAKE_INSTALL_MANDIR}/${language}/man1)
    endforeach()
  endforeach()
  make_file(${CMAKE_BINARY_DIR}/changelog.gz ${debian}/changelog gzip -9nc ${debian}/changelog)
  install(FILES ${CMAKE_BINARY_DIR}/changelog.gz DESTINATION ${CMAKE_INSTALL_DOCDIR})
  file(STRINGS ${debian}/changelog changelog_top LIMIT_COUNT 1)
  if(NOT changelog_top MATCHES "^${CPACK_PACKAGE_NAME} \\(${PROJECT_VERSION}\\) ")
    message(WARNING "cmake/debian/changelog has no entry for ${PROJECT_VERSION} at its top")
  endif()
  set(CPACK_GENERATOR DEB)
endif()
add_custom_target(package_files ALL DEPENDS ${made_files})

set(CPACK_PACKAGE_CONTACT "${LINESIFT_HITJUMP_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "keyword line filter and editor launcher for text logs")
set(CPACK_PACKAGE_DESCRIPTION [[
linesift writes the lines of a file that contain a keyword: all of them,
only the N-th of them, or every line without it. It reads byte text line
by line, each line in UTF-8 or in the locale's legacy encoding
(Shift_JIS/CP932, EUC-JP, ...) as it is written, and UTF-16LE files that
start with FF FE, and writes the lines in the locale's encoding.

hitjump finds the first line of a file that holds a keyword and starts the
editor command from hitjump.ini, with the path and the line number filled
in. hitjump.ini is the first of these that opens: beside the program
(/usr/bin/hitjump.ini), the user's $XDG_CONFIG_HOME/hitjump/hitjump.ini
(~/.config/hitjump/hitjump.ini) and /etc/hitjump.ini. Where there is none
and it runs in a terminal, hitjump starts the user's terminal editor there
at the line: $VISUAL, else $EDITOR, else sensible-editor, else vi.

Messages, --help and the manual pages are in Japanese under a Japanese
locale (UTF-8, EUC-JP or Shift_JIS) and in English under any other;
messages go to standard error. The sample logs of the manuals' examples
are in /usr/share/doc/linesift-hitjump/examples.]])
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# hitjump starts sensible-editor when no hitjump.ini is found in a terminal.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "sensible-utils")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(CPack)
