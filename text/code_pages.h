// Code pages: which bytes lead a double-byte character, and searches that never match at
// a character's second byte.
#pragma once

#include <cstddef>
#include <string_view>

namespace text {

// Which bytes begin a double-byte character. All false for single-byte code pages and
// UTF-8, where every search is a plain byte search.
struct LeadBytes {
  bool lead[256];
};

// The number of the code page a C library codeset names ("SHIFT_JIS", "GBK", ...), compared
// without regard to case; 0 for a codeset that is not one of the double-byte code pages.
unsigned code_page_of_codeset(std::string_view codeset);

// Lead-byte ranges of the double-byte code pages 932, 936, 949, 950 and 1361; all false
// for any other number.
LeadBytes lead_bytes_of_code_page(unsigned code_page);

bool is_double_byte_code_page(unsigned code_page);

// The length of the character that starts at text[i]: 2 for a lead byte that has a byte
// after it, else 1.
inline std::size_t char_length(std::string_view text, std::size_t i, const LeadBytes& lead) {
  const bool is_lead = lead.lead[static_cast<unsigned char>(text[i])];
  return is_lead && i + 1 < text.size() ? 2 : 1;
}

// Character-aware searches in text that starts at a character boundary.
// The last position where c begins a character, or npos.
std::size_t mbs_rfind(std::string_view text, char c, const LeadBytes& lead);
// The last position where any of chars begins a character, or npos.
std::size_t mbs_rfind_any(std::string_view text, std::string_view chars, const LeadBytes& lead);
// The same over UTF-16 units (Windows' wide text): no unit of a surrogate pair is an ASCII
// character, so the last unit among chars is found; lead is not needed there.
std::size_t mbs_rfind(std::wstring_view text, wchar_t c, const LeadBytes& lead);
std::size_t mbs_rfind_any(std::wstring_view text, std::wstring_view chars, const LeadBytes& lead);
// The first character boundary where key's bytes begin, or npos. An empty key is found at 0
// when text is not empty.
std::size_t mbs_find(std::string_view text, std::string_view key, const LeadBytes& lead);

}  // namespace text
