/*
 * Maps C library codeset names to double-byte code page numbers and builds the lead-byte table of
 * each such page. code_page_of_codeset walks known_codesets in order and returns the number of the
 * first name that same_codeset matches. lead_bytes_of_code_page starts from an all-false table and
 * marks that page's inclusive ranges.
 */
#include "text/lead_bytes.h"

namespace text {

namespace {

// Both ends are included, so mark(lead, 0x81, 0x9F) sets 31 entries.
void mark(LeadBytes& lead, unsigned first, unsigned last) {
  for (unsigned b = first; b <= last; ++b) lead.lead[b] = true;
}

char ascii_upper(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

struct NamedCodePage {
  std::string_view codeset;
  unsigned code_page;
};

constexpr NamedCodePage known_codesets[] = {
    {"SHIFT_JIS", 932}, {"SJIS", 932},   {"WINDOWS-31J", 932}, {"CP932", 932},
    {"GBK", 936},       {"CP936", 936},  {"UHC", 949},         {"CP949", 949},
    {"BIG5", 950},      {"BIG5-HKSCS", 950}, {"CP950", 950},   {"JOHAB", 1361},
};

}  // namespace

bool same_codeset(std::string_view a, std::string_view b) {
  // Names of different lengths never match, so the loop may index b by the positions of a.
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (ascii_upper(a[i]) != ascii_upper(b[i])) return false;
  return true;
}

unsigned code_page_of_codeset(std::string_view codeset) {
  for (const NamedCodePage& known : known_codesets)
    if (same_codeset(codeset, known.codeset)) return known.code_page;
  // 0 is no double-byte page: is_double_byte_code_page rejects it, and lead_bytes_of_code_page
  // gives an all-false table for it.
  return 0;
}

bool is_double_byte_code_page(unsigned code_page) {
  return code_page == 932 || code_page == 936 || code_page == 949 || code_page == 950 ||
         code_page == 1361;
}

LeadBytes lead_bytes_of_code_page(unsigned code_page) {
  // The empty braces zero the whole array, so a page with no case stays all false.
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

}  // namespace text
