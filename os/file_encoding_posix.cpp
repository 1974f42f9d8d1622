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
#include "text/lead_bytes.h"

namespace os {

const char* const encoding_variable = "LINESIFT_ENCODING";
const bool encodings_chosen = true;

namespace {

bool utf8_codeset(const char* codeset) {
  return strcasecmp(codeset, "UTF-8") == 0 || strcasecmp(codeset, "utf8") == 0;
}

// The C and POSIX locales, whose codeset is ASCII ("ANSI_X3.4-1968").
bool is_c_or_posix() {
  return MB_CUR_MAX == 1 && std::strstr(nl_langinfo(CODESET), "ANSI") != nullptr;
}

// The C and POSIX locales report ASCII; their text is taken as UTF-8.
std::string locale_codeset() {
  if (is_c_or_posix()) return "UTF-8";
  return nl_langinfo(CODESET);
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

// The names a character rule is known by (text::rule_of_codeset), each the first of the
// names that the C library's iconv gives the same bytes for every probe character.
constexpr const char* known_codesets[] = {
    "UTF-8",  "CP932",  "SHIFT_JIS", "EUC-JP", "EUC-JP-MS", "EUC-JISX0213", "EUC-TW", "GB18030",
    "CP936",  "GBK",    "GB2312",    "EUC-KR", "CP949",     "UHC",          "JOHAB",  "CP950",
    "BIG5",   "BIG5-HKSCS",
};

// Characters whose bytes tell apart the encodings of different character rules, while the
// names of one encoding, and its vendors' variants, give the same: kana of both widths, a
// kanji, hangul of the common and the extended sets, hanzi of GB2312 and of GBK alone.
constexpr const char* probe_characters[] = {
    "\u3042", "\uFF71", "\u6F22", "\uAC00", "\uAC02", "\u554A", "\u4E02",
};

// What codeset makes of each probe character: its bytes, or "-" where it has none.
std::string probe_bytes(const char* codeset) {
  std::string all, converted;
  for (const char* c : probe_characters) {
    all += convert_all("UTF-8", codeset, c, converted) ? converted : std::string("-");
    all += '\n';
  }
  return all;
}

// Whether every byte of codeset stands for a character of its own or for none: no byte
// begins a character of more than one.
bool single_byte_codeset(const char* codeset) {
  const iconv_t convert = ::iconv_open("UTF-8", codeset);
  if (convert == reinterpret_cast<iconv_t>(-1)) return false;
  bool single = true;
  for (unsigned b = 0x80; b < 256 && single; ++b) {
    char in = static_cast<char>(b);
    char out[16];
    char* in_at = &in;
    char* out_at = out;
    std::size_t in_left = 1, out_left = sizeof out;
    ::iconv(convert, nullptr, nullptr, nullptr, nullptr);
    if (::iconv(convert, &in_at, &in_left, &out_at, &out_left) == static_cast<std::size_t>(-1) &&
        errno == EINVAL)
      single = false;
  }
  ::iconv_close(convert);
  return single;
}

// The name the character rule of the encoding that name names is known by: a known name
// itself, else the known name whose bytes it shares (MS932 and SJIS-WIN those of CP932, UJIS
// those of EUC-JP), else name where the encoding is single-byte; empty where none is known.
std::string canonical_codeset(const std::string& name) {
  const std::string bare = name.substr(0, name.find("//"));
  for (const char* known : known_codesets)
    if (text::same_codeset(bare, known)) return known;
  const std::string bytes = probe_bytes(bare.c_str());
  for (const char* known : known_codesets)
    if (converts(known, "UTF-8") && probe_bytes(known) == bytes) return known;
  return single_byte_codeset(bare.c_str()) ? bare : std::string();
}

// The legacy encodings of a UTF-8 locale's language, where the C library converts them: a
// library without the code page's converter (its modules left out) reads UTF-8 alone.
void set_legacy_of_language(FileEncoding& encoding, const char* locale_name) {
  const std::string legacy(text::legacy_codeset_of_language(locale_name));
  if (legacy.empty() || !converts(legacy.c_str(), "UTF-8")) return;
  encoding.legacy = legacy;
  if (legacy == "CP932" && converts("EUC-JP", "UTF-8")) encoding.second_legacy = "EUC-JP";
}

}  // namespace

FileEncoding file_encoding() {
  FileEncoding encoding{locale_codeset(), {}, false, {}};
  const char* set = std::getenv(encoding_variable);
  if (set && *set) {
    const std::string name = set;
    const bool usable = converts(set, encoding.locale.c_str()) &&
                        converts(encoding.locale.c_str(), set) && byte_text_codeset(set);
    const std::string canonical = usable ? canonical_codeset(name) : std::string();
    encoding.set = canonical.empty() ? name : canonical;
    encoding.set_unknown = canonical.empty();
    return encoding;
  }
  const char* name = std::setlocale(LC_CTYPE, nullptr);
  if (name && utf8_codeset(nl_langinfo(CODESET)))
    set_legacy_of_language(encoding, name);
  else if (!is_c_or_posix() && converts("UTF-8", encoding.locale.c_str()))
    encoding.legacy = encoding.locale;
  return encoding;
}

Conversion convert_from_locale(std::string_view text, const char* to, std::string& out) {
  const std::string from = locale_codeset();
  if (!convert_all(from.c_str(), "UTF-8", text, out)) return Conversion::not_locale_text;
  return convert_all(from.c_str(), to, text, out) ? Conversion::exact : Conversion::lacking;
}

Conversion convert_keyword(NativeView keyword, const char* to, std::string& out) {
  return convert_from_locale(keyword, to, out);
}

bool output_as_stored() {
  const char* output = std::getenv("LINESIFT_OUTPUT");
  return is_c_or_posix() || (output && std::strcmp(output, "bytes") == 0);
}

}  // namespace os
