#include "text/code_pages.h"

#include "text/lead_bytes.h"

namespace text {

namespace {

constexpr unsigned utf8_code_page = 65001;

struct NamedCodePage {
  std::string_view name;
  unsigned code_page;
};

// The names of encodings, with the code page Windows reads each in.
constexpr NamedCodePage known_names[] = {
    {"UTF-8", utf8_code_page}, {"UTF8", utf8_code_page},
    {"SHIFT_JIS", 932},        {"SHIFT-JIS", 932},       {"SJIS", 932},
    {"MS932", 932},            {"WINDOWS-31J", 932},     {"SJIS-WIN", 932},
    {"CSSHIFTJIS", 932},       {"CSWINDOWS31J", 932},    {"MS_KANJI", 932},
    {"IBM943", 932},           {"IBM-943", 932},
    {"EUC-JP", 20932},         {"EUCJP", 20932},         {"UJIS", 20932},
    {"EUC-JP-MS", 20932},      {"EUCJP-MS", 20932},      {"EUCJP-WIN", 20932},
    {"GBK", 936},              {"MS936", 936},           {"GB2312", 936},
    {"EUC-CN", 936},           {"EUCCN", 936},           {"GB18030", 54936},
    {"UHC", 949},              {"MS949", 949},           {"EUC-KR", 51949},
    {"EUCKR", 51949},          {"BIG5", 950},            {"BIG-5", 950},
    {"MS950", 950},            {"JOHAB", 1361},          {"US-ASCII", 20127},
    {"ASCII", 20127},          {"ANSI_X3.4-1968", 20127}, {"LATIN1", 28591},
    {"KOI8-R", 20866},         {"KOI8-U", 21866},
};

// The codeset names of the code pages whose rule is not read from their number.
constexpr NamedCodePage codeset_names[] = {
    {"UTF-8", utf8_code_page}, {"EUC-JP", 20932}, {"EUC-KR", 51949},
    {"GB18030", 54936},        {"JOHAB", 1361},
};

// The number that text is, or 0 where it is empty, holds other than digits, or is too long to
// be a code page.
unsigned number_of(std::string_view text) {
  if (text.empty() || text.size() > 5) return 0;
  unsigned number = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return 0;
    number = number * 10 + static_cast<unsigned>(c - '0');
  }
  return number;
}

// text without the prefix, compared without regard to case; empty where it has none.
std::string_view after_prefix(std::string_view text, std::string_view prefix) {
  if (text.size() <= prefix.size() || !same_codeset(text.substr(0, prefix.size()), prefix))
    return {};
  return text.substr(prefix.size());
}

}  // namespace

unsigned code_page_of_name(std::string_view name) {
  name = name.substr(0, name.find("//"));
  for (const NamedCodePage& known : known_names)
    if (same_codeset(name, known.name)) return known.code_page;
  if (const unsigned number = number_of(name)) return number;
  // ISO-8859-N is code page 28590 + N (ISO-8859-13 and -15 too).
  if (const unsigned part = number_of(after_prefix(name, "ISO-8859-")); part > 0 && part < 16)
    return 28590 + part;
  for (const std::string_view prefix : {"CP", "WINDOWS-", "IBM", "MS"})
    if (const unsigned number = number_of(after_prefix(name, prefix))) return number;
  return 0;
}

std::string codeset_of_code_page(unsigned code_page) {
  for (const NamedCodePage& known : codeset_names)
    if (known.code_page == code_page) return std::string(known.name);
  return "CP" + std::to_string(code_page);
}

bool multibyte_code_page_known(unsigned code_page) {
  if (is_double_byte_code_page(code_page)) return true;
  for (const NamedCodePage& known : codeset_names)
    if (known.code_page == code_page) return true;
  return false;
}

}  // namespace text
