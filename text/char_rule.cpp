/*
 * Maps a codeset name to a character rule and walks byte text by that rule. rule_of_codeset tries
 * the named EUC and GB18030 forms first, then the double-byte EUC names, then the code-page rule
 * of the codeset. multibyte_carry serves the EUC and GB18030 forms once carry_at cannot settle a
 * position from the byte before it. char_length and rfind_char are the plain forward walk from a
 * character start.
 */
#include "text/char_rule.h"

#include <algorithm>

namespace text {

namespace {

struct NamedForm {
  std::string_view codeset;
  CharForm form;
};

constexpr NamedForm known_forms[] = {
    {"EUC-JP", CharForm::euc_jp},    {"EUCJP", CharForm::euc_jp},
    {"EUC-JP-MS", CharForm::euc_jp}, {"EUC-JISX0213", CharForm::euc_jp},
    {"EUC-TW", CharForm::euc_tw},    {"EUCTW", CharForm::euc_tw},
    {"GB18030", CharForm::gb18030},
};

// The double-byte EUC codesets: A1-FE and one byte; 80-A0 are characters of their own.
constexpr std::string_view euc_double_byte[] = {"EUC-KR", "EUCKR", "GB2312", "EUC-CN", "EUCCN"};

// A1-FE always lead. GB18030 adds 81-A0, the EUC-JP and EUC-TW forms add 8E, and EUC-JP also adds
// 8F.
LeadBytes leads_of(CharForm form) {
  LeadBytes lead{};
  for (unsigned b = 0xA1; b <= 0xFE; ++b) lead.lead[b] = true;
  if (form == CharForm::gb18030)
    for (unsigned b = 0x81; b <= 0xA0; ++b) lead.lead[b] = true;
  else if (form != CharForm::double_byte)
    lead.lead[0x8E] = true;
  if (form == CharForm::euc_jp) lead.lead[0x8F] = true;
  return lead;
}

bool is_digit(unsigned char b) {
  return b >= 0x30 && b <= 0x39;
}

// The length of the character whose first byte is b, for the forms other than GB18030.
std::size_t euc_length(CharForm form, unsigned char b) {
  if (b == 0x8E) return form == CharForm::euc_tw ? 4 : 2;
  if (b == 0x8F && form == CharForm::euc_jp) return 3;
  return b >= 0xA1 && b <= 0xFE ? 2 : 1;
}

}  // namespace

CharRule rule_of_codeset(std::string_view codeset) {
  for (const NamedForm& known : known_forms)
    if (same_codeset(codeset, known.codeset)) return {known.form, leads_of(known.form)};
  for (const std::string_view known : euc_double_byte)
    if (same_codeset(codeset, known)) return double_byte_rule(leads_of(CharForm::double_byte));
  return rule_of_code_page(code_page_of_codeset(codeset));
}

CharCarry multibyte_carry(const char* begin, const char* at, const CharRule& rule,
                          CharCarry before_begin) {
  const CharForm form = rule.form;
  const char* p = at;
  while (p > begin && !ends_character(rule, static_cast<unsigned char>(p[-1]))) --p;
  // At begin, before_begin gives the bytes still owed to a character begun earlier. When it is
  // undecided, a digit at begin means a four-byte GB18030 character with 3 bytes left; any other
  // byte means 1.
  if (p == begin) {
    // The walk reached begin: the character begun before it goes on.
    if (before_begin == carry_undecided) {
      if (p == at) return carry_undecided;
      p += is_digit(static_cast<unsigned char>(*p)) ? 3 : 1;
    } else {
      p += before_begin;
    }
  }
  while (p < at) {
    const unsigned char b = static_cast<unsigned char>(*p);
    if (form != CharForm::gb18030) {
      p += euc_length(form, b);
    } else if (!rule.lead.lead[b]) {
      ++p;
    } else if (p + 1 == at) {
      // The byte at at decides between 2 and 4 bytes, so the carry cannot be known yet.
      return carry_undecided;
    } else {
      p += is_digit(static_cast<unsigned char>(p[1])) ? 4 : 2;
    }
  }
  // p overshoots at by the bytes left in the character that spans it. For example, an EUC-TW 8E at
  // at-1 gives p = at+3, so the carry is 3.
  return static_cast<CharCarry>(p - at);
}

std::size_t char_length(std::string_view text, std::size_t i, const CharRule& rule) {
  const unsigned char b = static_cast<unsigned char>(text[i]);
  std::size_t length = 1;
  switch (rule.form) {
    case CharForm::single:
      break;
    case CharForm::double_byte:
      length = rule.lead.lead[b] ? 2 : 1;
      break;
    case CharForm::gb18030:
      if (rule.lead.lead[b])
        length = i + 1 < text.size() && is_digit(static_cast<unsigned char>(text[i + 1])) ? 4 : 2;
      break;
    default:
      length = euc_length(rule.form, b);
      break;
  }
  // Capped at the bytes left, so a character cut short at the end still ends the walk at size.
  return std::min(length, text.size() - i);
}

std::size_t rfind_char(std::string_view text, char c, const CharRule& rule) {
  std::size_t found = std::string_view::npos;
  // Stepping by characters skips trail bytes that equal c.
  for (std::size_t i = 0; i < text.size(); i += char_length(text, i, rule))
    if (text[i] == c) found = i;
  return found;
}

}  // namespace text
