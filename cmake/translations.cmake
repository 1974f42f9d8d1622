# The translations of the programs' messages, on Linux (the Windows build writes the fixed
# texts that its callers parse): po/LANG.po, compiled with msgfmt into
# locale/LANG/LC_MESSAGES/linesift-hitjump.mo in the build folder, where the build folder's
# programs and copies of them read it (the tests run them so), and installed into
# share/locale, where installed programs read it (os::init_messages).
if(WIN32)
  return()
endif()
set(text_domain linesift-hitjump)
set(languages ja)
set(build_localedir ${CMAKE_BINARY_DIR}/locale)
# The build folder's programs are told apart by their folder, as /proc/self/exe names it.
file(REAL_PATH ${CMAKE_RUNTIME_OUTPUT_DIRECTORY} build_bindir)
# From bin/ to share/locale, for any install prefix: ../share/locale.
file(RELATIVE_PATH localedir_from_bindir
  /prefix/${CMAKE_INSTALL_BINDIR} /prefix/${CMAKE_INSTALL_LOCALEDIR})
target_compile_definitions(os PRIVATE
  LOGTOOLS_TEXT_DOMAIN="${text_domain}"
  LOGTOOLS_LOCALEDIR="${build_localedir}"
  LOGTOOLS_BUILD_BINDIR="${build_bindir}"
  LOGTOOLS_LOCALEDIR_FROM_BINDIR="${localedir_from_bindir}")

# Checks and updates of the catalogues against the messages marked in the code.
set(po_script ${CMAKE_CURRENT_LIST_DIR}/po.cmake)
set(po_args -DSOURCE=${CMAKE_SOURCE_DIR} -DBINARY=${CMAKE_BINARY_DIR}/po
  "-DLANGUAGES=${languages}" -DDOMAIN=${text_domain} -DVERSION=${PROJECT_VERSION})
add_custom_target(update_po COMMAND ${CMAKE_COMMAND} -DMODE=update ${po_args} -P ${po_script}
  VERBATIM)
find_program(XGETTEXT xgettext)
if(XGETTEXT AND LOGTOOLS_TESTS)
  add_test(NAME catalogues_translate_every_message
    COMMAND ${CMAKE_COMMAND} -DMODE=check ${po_args} -P ${po_script})
endif()

find_program(MSGFMT msgfmt)
if(NOT MSGFMT)
  message(WARNING "msgfmt not found (Debian package gettext): the programs' messages stay "
    "in English, and their translated cases in the tests are skipped")
  return()
endif()
set(catalogues "")
foreach(language IN LISTS languages)
  set(po ${CMAKE_SOURCE_DIR}/po/${language}.po)
  set(mo ${build_localedir}/${language}/LC_MESSAGES/${text_domain}.mo)
  add_custom_command(OUTPUT ${mo}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${build_localedir}/${language}/LC_MESSAGES
    COMMAND ${MSGFMT} --check -o ${mo} ${po}
    DEPENDS ${po} VERBATIM)
  list(APPEND catalogues ${mo})
  install(FILES ${mo} DESTINATION ${CMAKE_INSTALL_LOCALEDIR}/${language}/LC_MESSAGES)
endforeach()
add_custom_target(catalogues ALL DEPENDS ${catalogues})
# The build folder's programs read their catalogue there: it is built with them, also where
# only they are built (the README's quick start builds the two targets alone).
add_dependencies(linesift catalogues)
add_dependencies(hitjump catalogues)
