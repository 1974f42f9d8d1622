# Writes a readme of the Windows .zip as Notepad and every Windows editor open it as intended
# whatever the code page: UTF-8 behind a byte-order mark, CR LF line ends. INPUT is UTF-8 with
# LF line ends (cmake/zip/), which a byte-order mark of its own or a CR would spoil.
#   cmake -DINPUT=cmake/zip/readme-ja.txt -DOUTPUT=readme-ja.txt -P zip_readme.cmake
file(READ ${INPUT} text)
string(ASCII 239 187 191 byte_order_mark)
if(text MATCHES "^${byte_order_mark}" OR text MATCHES "\r")
  message(FATAL_ERROR "${INPUT} should be UTF-8 without a byte-order mark, with LF line ends")
endif()
string(REPLACE "\n" "\r\n" text "${text}")
file(WRITE ${OUTPUT} "${byte_order_mark}${text}")
