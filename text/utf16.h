// Conversions between UTF-8 and UTF-16 code units, and what is UTF-8.
#pragma once

#include <string>
#include <string_view>

namespace text {

// Appends c as one or two units; a value that is no character (a surrogate, or above
// U+10FFFF) becomes U+FFFD.
void append_utf16(std::u16string& out, char32_t c);

// UTF-8 to UTF-16. Bytes that do not form a character become U+FFFD, one for each maximal
// part of a well-formed sequence: a byte that starts no sequence (a stray continuation byte,
// C0, C1, F5..FF) is one, and so is a sequence cut short (E3 81 before a byte that cannot
// follow, or at the end). Overlong forms, surrogates (ED A0 80) and values above U+10FFFF
// break off after their first byte, so each of their bytes is one.
std::u16string utf8_to_utf16(std::string_view bytes);

// Whether [from, to) is UTF-8: only whole well-formed sequences (none overlong, no surrogate,
// none above U+10FFFF). A sequence cut short at to counts as UTF-8 where more_follows (the
// rest comes later), and as none where the data ends there.
bool reads_as_utf8(const char* from, const char* to, bool more_follows);

// UTF-16 to UTF-8; a unit of a surrogate pair without its other half becomes U+FFFD.
std::string utf16_to_utf8(std::u16string_view units);

}  // namespace text
