// Which encoding a file of byte text may be in, where the locale is UTF-8 and its language has
// a legacy code page: that code page or UTF-8, as the file's first bytes above 0x7F decide
// (text::find_high_byte, text::reads_as_utf8).
#pragma once

#include <string_view>

namespace text {

// The legacy code page of a locale's language, as the C library's iconv names it, from the
// locale's name ("ja_JP.UTF-8"): Japanese CP932, Korean CP949, Chinese CP950 in Taiwan, Hong
// Kong and Macau and CP936 elsewhere; empty for every other language, whose legacy code pages
// are single-byte ones.
std::string_view legacy_codeset_of_language(std::string_view locale_name);

}  // namespace text
