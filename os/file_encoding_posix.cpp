// POSIX backend, the encoding of byte text: the locale's, the one $LINESIFT_ENCODING names,
// or the legacy code page of a UTF-8 locale's language; conversions through iconv.
#include <iconv.h>
#include <langinfo.h>
#include <strings.h>

#include <cerrno>
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <string>

#include "os/iconv_text_posix.h"
#include "os/os.h"
#include "text/encoding_guess.h"

namespace os {

const char* const encoding_variable = "LINESIFT_ENCODING";
const bool encodings_chosen = true;

namespace {

bool utf8_codeset(const char* codeset) {
  return strcasecmp(codeset, "UTF-8") == 0 || strcasecmp(codeset, "utf8") == 0;
}

// The C and POSIX locales report ASCII ("ANSI_X3.4-1968"); their text is taken as UTF-8.
std::string locale_codeset() {
  const char* codeset = nl_langinfo(CODESET);
  if (MB_CUR_MAX == 1 && std::strstr(codeset, "ANSI") != nullptr) return "UTF-8";
  return codeset;
}

bool converts(const char* to, const char* from) {
  const iconv_t convert = ::iconv_open(to, from);
  if (convert == reinterpret_cast<iconv_t>(-1)) return false;
  ::iconv_close(convert);
  return true;
}

// text from the codeset from to the codeset to, in out: false where a sequence is no
// character of from, is cut short, or has no character of its own in to (glibc counts one
// converted to a stand-in as irreversible).
bool convert_all(const char* from, const char* to, std::string_view text, std::string& out) {
  out.clear();
  const iconv_t convert = ::iconv_open(to, from);
  if (convert == reinterpret_cast<iconv_t>(-1)) return false;
  const IconvOutcome outcome = convert_text(convert, text, out, '\0');
  ::iconv_close(convert);
  return outcome.whole && outcome.reversible;
}

// Whether codeset is one of byte text: ASCII, line feeds included, as it is (not UTF-16, not
// EBCDIC), and no shifts between character sets (not ISO-2022-JP), so that a line ends at a
// line feed and a keyword's bytes stand in the text as they are.
bool byte_text_codeset(const char* codeset) {
  std::string converted;
  const std::string ascii = "\t\n\r !09AZaz~";
  if (!convert_all("UTF-8", codeset, ascii, converted) || converted != ascii) return false;
  // A character outside ASCII, if the codeset has one of the first few tried.
  for (const char* other : {"\u3042", "\u4E00", "\uAC00", "\u00E9"})
    if (convert_all("UTF-8", codeset, other, converted))
      return converted.find('\x1B') == std::string::npos;
  return true;
}

}  // namespace

FileEncoding file_encoding() {
  FileEncoding encoding{locale_codeset(), {}, false, {}};
  const char* set = std::getenv(encoding_variable);
  if (set && *set) {
    encoding.set = set;
    encoding.set_unknown = !converts(set, encoding.locale.c_str()) ||
                           !converts(encoding.locale.c_str(), set) || !byte_text_codeset(set);
    return encoding;
  }
  // A C library without the code page's converter (its modules left out) reads the locale's
  // own encoding alone, as where no code page is guessed.
  const char* name = std::setlocale(LC_CTYPE, nullptr);
  if (name && utf8_codeset(nl_langinfo(CODESET))) {
    const std::string legacy(text::legacy_codeset_of_language(name));
    if (!legacy.empty() && converts(legacy.c_str(), "UTF-8")) encoding.legacy = legacy;
  }
  return encoding;
}


Conversion convert_from_locale(std::string_view text, const char* to, std::string& out) {
  const std::string from = locale_codeset();
  if (!convert_all(from.c_str(), "UTF-8", text, out)) return Conversion::not_locale_text;
  return convert_all(from.c_str(), to, text, out) ? Conversion::exact : Conversion::lacking;
}

}  // namespace os
