// The character rule of byte text: how long the characters of its encoding are, and whether a
// position begins one.
#pragma once

#include <cstdint>
#include <string_view>

#include "text/char_search.h"
#include "text/lead_bytes.h"

namespace text {

// How the characters of an encoding are formed.
enum class CharForm : std::uint8_t {
  single,       // single-byte code pages and UTF-8: every match of a valid keyword counts
  double_byte,  // a lead byte of the table and one byte after it (code pages 932, 936, 949,
                // 950 and 1361, Big5-HKSCS; EUC-KR and GB2312 with leads A1-FE)
  euc_jp,       // 8E and one byte, 8F and two bytes, A1-FE and one byte
  euc_tw,       // 8E and three bytes, A1-FE and one byte
  gb18030,      // 81-FE and one byte, or 81-FE, 30-39, 81-FE, 30-39
};

// lead: the bytes that begin a character of more than one byte (the double-byte table itself
// for CharForm::double_byte; all false for CharForm::single).
struct CharRule {
  CharForm form = CharForm::single;
  LeadBytes lead{};
};

// What a position in the text owes to a character begun before it: 0 where it begins a
// character; 1 to 3, the bytes of that character from it on; carry_undecided right after a
// GB18030 lead byte, whose character's length the byte at the position decides.
using CharCarry = std::uint8_t;
constexpr CharCarry carry_undecided = 4;

// The rule of the double-byte code page lead comes from.
inline CharRule double_byte_rule(const LeadBytes& lead) {
  return has_lead_bytes(lead) ? CharRule{CharForm::double_byte, lead} : CharRule{};
}
// The rule of a code page number (the double-byte ones; single for the rest).
inline CharRule rule_of_code_page(unsigned code_page) {
  return double_byte_rule(lead_bytes_of_code_page(code_page));
}
// The rule of a C library codeset ("EUC-JP", "GB18030", "SHIFT_JIS", ...), compared without
// regard to case: single for UTF-8, single-byte and unknown codesets.
CharRule rule_of_codeset(std::string_view codeset);

inline bool checks_characters(const CharRule& rule) {
  return rule.form != CharForm::single;
}

// Whether a character always begins right after byte b: b is no lead byte of a double-byte
// code page, or a byte that is only ever a character of its own (00-7F in EUC, 00-2F and 7F
// in GB18030, whose four-byte characters hold digits).
inline bool ends_character(const CharRule& rule, unsigned char b) {
  switch (rule.form) {
    case CharForm::double_byte:
      return !rule.lead.lead[b];
    case CharForm::gb18030:
      return b <= 0x2F || b == 0x7F;
    default:
      return b < 0x80;
  }
}

// The rules that are not double-byte, from the last byte that can only begin a character.
CharCarry multibyte_carry(const char* begin, const char* at, const CharRule& rule,
                          CharCarry before_begin);

// The carry at at, in text where begin is a position at or after the start of at's line and
// before_begin is the carry at begin (0 at a line's start). Only the bytes back to the last
// one that can only begin a character are looked at (a line feed is one), so the cost is where
// a match is found. The double-byte code pages count the bytes that may be lead bytes right
// before at, as at_char_start does.
inline CharCarry carry_at(const char* begin, const char* at, const CharRule& rule,
                          CharCarry before_begin) {
  if (rule.form == CharForm::single) return 0;
  // Most matches follow a byte that ends every character it is in (a blank, a bracket): at
  // begins one, and nothing further back is looked at.
  if (at > begin && ends_character(rule, static_cast<unsigned char>(at[-1]))) return 0;
  if (rule.form == CharForm::double_byte)
    return at_char_start(begin, at, rule.lead, before_begin != 0) ? 0 : 1;
  return multibyte_carry(begin, at, rule, before_begin);
}

inline bool begins_character(const char* begin, const char* at, const CharRule& rule,
                             CharCarry before_begin = 0) {
  return carry_at(begin, at, rule, before_begin) == 0;
}

// The length of the character that starts at text[i] under rule, cut at the text's end: the
// plain forward walk.
std::size_t char_length(std::string_view text, std::size_t i, const CharRule& rule);

// The last position where c begins a character, or npos. UTF-16 text (Windows' wide text):
// the last unit c, as no unit of a surrogate pair is an ASCII character.
std::size_t rfind_char(std::string_view text, char c, const CharRule& rule);
inline std::size_t rfind_char(std::wstring_view text, wchar_t c, const CharRule&) {
  return text.rfind(c);
}

}  // namespace text
