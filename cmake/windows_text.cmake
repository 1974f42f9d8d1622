# Writes a text file for the Windows .zip so that Notepad shows it as intended in any code
# page: plain ASCII with CR LF line ends. With GROFF set, INPUT is a manual page, formatted
# for groff's ASCII device (quotes, dashes and bullets in ASCII) without hyphenation and with
# runs of blank lines cut to one, as `cat -s` does; otherwise INPUT is taken as it is. A byte
# outside ASCII stops the build.
#   cmake -DINPUT=man/windows/linesift.1 -DOUTPUT=linesift.txt [-DGROFF=/usr/bin/groff] -P windows_text.cmake
if(GROFF)
  execute_process(COMMAND ${GROFF} -man -Tascii -P-cbou -rHY=0 ${INPUT}
    OUTPUT_VARIABLE text RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "groff could not format ${INPUT}")
  endif()
  string(REGEX REPLACE "\n\n\n+" "\n\n" text "${text}")
else()
  file(READ ${INPUT} text)
endif()
if(text MATCHES "[^\t\n\r -~]")
  message(FATAL_ERROR "${INPUT} holds a character outside ASCII")
endif()
string(REPLACE "\r\n" "\n" text "${text}")
string(REPLACE "\n" "\r\n" text "${text}")
file(WRITE ${OUTPUT} "${text}")
