// Conversions to UTF-16 code units.
#pragma once

#include <string>
#include <string_view>

namespace text {

// Appends c as one or two units; a value that is no character (a surrogate, or above
// U+10FFFF) becomes U+FFFD.
void append_utf16(std::u16string& out, char32_t c);

// UTF-8 to UTF-16. Bytes that do not form a character (stray continuation bytes, overlong
// forms, surrogates, truncated sequences) become one U+FFFD each.
std::u16string utf8_to_utf16(std::string_view bytes);

}  // namespace text
