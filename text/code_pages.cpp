#include "text/code_pages.h"

namespace text {

namespace {

void mark(LeadBytes& lead, unsigned first, unsigned last) {
  for (unsigned b = first; b <= last; ++b) lead.lead[b] = true;
}

bool any_lead(const LeadBytes& lead) {
  for (bool b : lead.lead)
    if (b) return true;
  return false;
}

char ascii_upper(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

bool same_letters(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (ascii_upper(a[i]) != ascii_upper(b[i])) return false;
  return true;
}

struct NamedCodePage {
  std::string_view codeset;
  unsigned code_page;
};

constexpr NamedCodePage known_codesets[] = {
    {"SHIFT_JIS", 932}, {"SJIS", 932},    {"WINDOWS-31J", 932}, {"CP932", 932},  {"GBK", 936},
    {"GB2312", 936},    {"GB18030", 936}, {"CP936", 936},       {"EUC-KR", 949}, {"UHC", 949},
    {"CP949", 949},     {"BIG5", 950},    {"BIG5-HKSCS", 950},  {"CP950", 950},  {"JOHAB", 1361},
};

}  // namespace

unsigned code_page_of_codeset(std::string_view codeset) {
  for (const NamedCodePage& known : known_codesets)
    if (same_letters(codeset, known.codeset)) return known.code_page;
  return 0;
}

bool is_double_byte_code_page(unsigned code_page) {
  return code_page == 932 || code_page == 936 || code_page == 949 || code_page == 950 ||
         code_page == 1361;
}

LeadBytes lead_bytes_of_code_page(unsigned code_page) {
  LeadBytes lead{};
  switch (code_page) {
    case 932:
      mark(lead, 0x81, 0x9F);
      mark(lead, 0xE0, 0xFC);
      break;
    case 936:
    case 949:
    case 950:
      mark(lead, 0x81, 0xFE);
      break;
    case 1361:
      mark(lead, 0x81, 0xD3);
      mark(lead, 0xD8, 0xDE);
      mark(lead, 0xE0, 0xF9);
      break;
    default:
      break;
  }
  return lead;
}

std::size_t mbs_rfind_any(std::string_view text, std::string_view chars, const LeadBytes& lead) {
  std::size_t found = std::string_view::npos;
  for (std::size_t i = 0; i < text.size(); i += char_length(text, i, lead))
    if (chars.find(text[i]) != std::string_view::npos) found = i;
  return found;
}

std::size_t mbs_rfind(std::string_view text, char c, const LeadBytes& lead) {
  return mbs_rfind_any(text, std::string_view(&c, 1), lead);
}

std::size_t mbs_rfind_any(std::wstring_view text, std::wstring_view chars, const LeadBytes&) {
  return text.find_last_of(chars);
}

std::size_t mbs_rfind(std::wstring_view text, wchar_t c, const LeadBytes&) {
  return text.rfind(c);
}

std::size_t mbs_find(std::string_view text, std::string_view key, const LeadBytes& lead) {
  if (text.empty()) return std::string_view::npos;
  if (!any_lead(lead)) return text.find(key);
  // Candidates come from a byte search; only those at a character boundary count. The
  // boundary walk resumes where the previous candidate left it, so the text is walked once.
  std::size_t boundary = 0;
  for (std::size_t hit = text.find(key); hit != std::string_view::npos;
       hit = text.find(key, hit + 1)) {
    while (boundary < hit) boundary += char_length(text, boundary, lead);
    if (boundary == hit) return hit;
  }
  return std::string_view::npos;
}

}  // namespace text
