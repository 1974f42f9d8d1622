// Character-aware searches: in text that starts at a character boundary, a match never
// begins at the second byte of a double-byte character.
#pragma once

#include <cstddef>
#include <string_view>

#include "text/lead_bytes.h"

namespace text {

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

// Whether at begins a character, in byte text where begin is a position at or after the
// start of at's line: the bytes right before at that may be lead bytes, back to begin or to
// the first byte that cannot be one, are even in number. Where they reach begin, the run goes
// on before it: odd_before_begin says whether the bytes that may be lead bytes right before
// begin are odd in number. A line feed and a zero byte are never lead bytes, so no scan from
// the line's start is needed.
bool at_char_start(const char* begin, const char* at, const LeadBytes& lead,
                   bool odd_before_begin);
// The same where before is text from a character start on (a line, or a piece of one): whether
// the text that follows it begins a character.
inline bool is_character_start(std::string_view before, const LeadBytes& lead) {
  return at_char_start(before.data(), before.data() + before.size(), lead, false);
}

}  // namespace text
