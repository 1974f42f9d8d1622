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
// The first character boundary where key's bytes begin, or npos. An empty key is found at 0
// when text is not empty.
std::size_t mbs_find(std::string_view text, std::string_view key, const LeadBytes& lead);

}  // namespace text
