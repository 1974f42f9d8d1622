// Windows code pages by name and by number: the names an encoding is given by on Windows, and
// the codeset name of a code page that rule_of_codeset reads.
#pragma once

#include <string>
#include <string_view>

namespace text {

// The code page that name names: a number ("932", "65001"), a code page's own name ("CP932",
// "WINDOWS-1252", "IBM437") or a name of its encoding ("Shift_JIS", "MS932", "UTF-8",
// "EUC-JP" for 20932, "GB18030" for 54936, "ISO-8859-1" for 28591, ...), compared without
// regard to case; a suffix from "//" on ("//TRANSLIT") is left out. 0 where it names none.
unsigned code_page_of_name(std::string_view name);

// The codeset name of a code page, as rule_of_codeset reads it: "UTF-8", "EUC-JP", "EUC-KR",
// "GB18030", "JOHAB", else "CP" and the number.
std::string codeset_of_code_page(unsigned code_page);

// Whether the characters of a code page of more than one byte a character are known here
// (rule_of_codeset of its codeset): the double-byte code pages, UTF-8, EUC-JP, EUC-KR and
// GB18030. Others (ISO-2022, UTF-7, ...) have no rule.
bool multibyte_code_page_known(unsigned code_page);

}  // namespace text
