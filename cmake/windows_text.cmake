# Writes a text file for the Windows .zip so that Notepad shows it as intended: CR LF line
# ends, and plain ASCII hyphens where groff's UTF-8 device puts U+2010 (hyphen) or U+2212
# (minus sign). With GROFF set, INPUT is a manual page, formatted without hyphenation and
# with runs of blank lines cut to one, as `cat -s` does; otherwise INPUT is taken as it is.
#   cmake -DINPUT=man/linesift.1 -DOUTPUT=linesift.txt [-DGROFF=/usr/bin/groff] -P windows_text.cmake
if(GROFF)
  execute_process(COMMAND ${GROFF} -man -Tutf8 -P-cbou -rHY=0 ${INPUT}
    OUTPUT_VARIABLE text RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "groff could not format ${INPUT}")
  endif()
  string(REGEX REPLACE "\n\n\n+" "\n\n" text "${text}")
else()
  file(READ ${INPUT} text)
endif()
string(REPLACE "‐" "-" text "${text}")  # U+2010
string(REPLACE "−" "-" text "${text}")  # U+2212
string(REPLACE "\r\n" "\n" text "${text}")
string(REPLACE "\n" "\r\n" text "${text}")
file(WRITE ${OUTPUT} "${text}")
