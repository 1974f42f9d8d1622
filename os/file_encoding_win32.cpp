// Win32 backend, the encoding of byte text: the ANSI code page, which is the console's and
// the keywords' as well; nothing is set or guessed, and no keyword needs converting.
#include "os/os.h"

namespace os {

const char* const encoding_variable = "LINESIFT_ENCODING";
const bool encodings_chosen = false;

FileEncoding file_encoding() {
  return {};
}

Conversion convert_from_locale(std::string_view text, const char*, std::string& out) {
  out.assign(text);
  return Conversion::exact;
}

Conversion convert_keyword(NativeView keyword, const char*, std::string& out) {
  out = to_code_page(keyword);
  return Conversion::exact;
}

bool output_as_stored() {
  return true;
}

}  // namespace os
