# The message catalogues in po/ against the messages marked in the code (_("...") and
# N_("...") in linesift/ and hitjump/):
#   MODE=check   fails when a catalogue lacks the translation of a marked message, or holds
#                one that msgfmt --check finds wrong
#   MODE=update  merges the messages into each catalogue, new ones untranslated
# with SOURCE (the source folder), BINARY (a folder for the template), LANGUAGES, DOMAIN and
# VERSION; run by the test catalogues_translate_every_message and the target update_po.
file(GLOB sources RELATIVE ${SOURCE} ${SOURCE}/linesift/*.cpp ${SOURCE}/linesift/*.h
  ${SOURCE}/hitjump/*.cpp ${SOURCE}/hitjump/*.h)
list(SORT sources)
file(MAKE_DIRECTORY ${BINARY})
set(template ${BINARY}/${DOMAIN}.pot)
execute_process(
  COMMAND xgettext --language=C++ --from-code=UTF-8 --keyword=_ --keyword=N_
    --add-comments=TRANSLATORS: --add-location=file --package-name=${DOMAIN}
    --package-version=${VERSION} -o ${template} ${sources}
  WORKING_DIRECTORY ${SOURCE} RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "xgettext failed")
endif()
foreach(language IN LISTS LANGUAGES)
  set(po ${SOURCE}/po/${language}.po)
  if(MODE STREQUAL "update")
    execute_process(COMMAND msgmerge --quiet --update --backup=none --add-location=file
      ${po} ${template} RESULT_VARIABLE status)
  else()
    # Every message of the template has a translation that is neither empty nor fuzzy.
    execute_process(COMMAND msgcmp ${po} ${template} RESULT_VARIABLE status)
    if(status EQUAL 0)
      execute_process(COMMAND msgfmt --check -o /dev/null ${po} RESULT_VARIABLE status)
    endif()
  endif()
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "po/${language}.po: see above")
  endif()
endforeach()
