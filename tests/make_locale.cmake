# Makes one locale for a run of the test suite: NAME in DIR, from the locale source SOURCE and
# the character map CHARMAP, unless it is there from an earlier run. Made under a name of its
# own and then renamed, as the tests make one they find missing. A locale that this machine
# cannot make (no such locale source) is left out: the tests that need it skip it and say so.
if(EXISTS "${DIR}/${NAME}")
  return()
endif()
file(MAKE_DIRECTORY "${DIR}")
string(RANDOM LENGTH 8 tag)
set(part "${DIR}/.making-${NAME}-${tag}")
# SHIFT_JIS has a yen sign at 0x5C, which localedef warns of (and fails on) unless told.
execute_process(COMMAND localedef --no-warnings=ascii -i "${SOURCE}" -f "${CHARMAP}" "${part}"
  RESULT_VARIABLE status)
if(status EQUAL 0)
  file(RENAME "${part}" "${DIR}/${NAME}" RESULT renamed)
else()
  message(STATUS "localedef cannot make ${NAME} here: the tests that need it skip it")
endif()
file(REMOVE_RECURSE "${part}")
