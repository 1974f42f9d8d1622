// Code pages: which bytes lead a double-byte character.
#pragma once

#include <cstddef>
#include <string_view>

namespace text {

// Which bytes begin a double-byte character. All false for single-byte code pages and
// UTF-8, where every search is a plain byte search.
struct LeadBytes {
  bool lead[256];
};

// Whether two codeset names are the same, without regard to the case of ASCII letters.
bool same_codeset(std::string_view a, std::string_view b);

// The number of the code page a C library codeset names ("SHIFT_JIS", "GBK", ...), compared
// without regard to case; 0 for a codeset that is not one of the double-byte code pages.
unsigned code_page_of_codeset(std::string_view codeset);

// Lead-byte ranges of the double-byte code pages 932, 936, 949, 950 and 1361; all false
// for any other number.
LeadBytes lead_bytes_of_code_page(unsigned code_page);

bool is_double_byte_code_page(unsigned code_page);

// Whether any byte leads a double-byte character: false for single-byte code pages and UTF-8.
inline bool has_lead_bytes(const LeadBytes& lead) {
  for (const bool is_lead : lead.lead)
    if (is_lead) return true;
  return false;
}

// The length of the character that starts at text[i]: 2 for a lead byte that has a byte
// after it, else 1.
inline std::size_t char_length(std::string_view text, std::size_t i, const LeadBytes& lead) {
  const bool is_lead = lead.lead[static_cast<unsigned char>(text[i])];
  return is_lead && i + 1 < text.size() ? 2 : 1;
}

}  // namespace text
