// Which encoding a file of byte text is in, where the locale is UTF-8 and its language has a
// legacy code page: the bytes of the file, not the locale, decide it.
#pragma once

#include <string_view>

namespace text {

// The first byte above 0x7F in [from, to), or nullptr. Before it, ASCII text reads the same in
// UTF-8 and in every code page that may be guessed.
const char* find_high_byte(const char* from, const char* to);

// The legacy code page of a locale's language, as the C library's iconv names it, from the
// locale's name ("ja_JP.UTF-8"): Japanese CP932, Korean CP949, Chinese CP950 in Taiwan, Hong
// Kong and Macau and CP936 elsewhere; empty for every other language, whose legacy code pages
// are single-byte ones.
std::string_view legacy_codeset_of_language(std::string_view locale_name);

}  // namespace text
