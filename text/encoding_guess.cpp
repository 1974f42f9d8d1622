#include "text/encoding_guess.h"

#include <cstdint>
#include <cstring>

namespace text {

const char* find_high_byte(const char* from, const char* to) {
  constexpr std::uint64_t high_bits = 0x8080808080808080u;
  // Eight words at a time while none has a high bit: the loop the compiler turns into vector
  // instructions. The exact byte is found in the block that holds one.
  while (to - from >= 64) {
    std::uint64_t words[8];
    std::memcpy(words, from, sizeof words);
    std::uint64_t any = 0;
    for (const std::uint64_t word : words) any |= word;
    if (any & high_bits) break;
    from += 64;
  }
  for (; from < to; ++from)
    if (static_cast<unsigned char>(*from) >= 0x80) return from;
  return nullptr;
}

namespace {

bool is_continuation(unsigned char b) {
  return (b & 0xC0) == 0x80;
}

// The length of the character that lead begins (0 where no character begins with it), and the
// range its second byte must lie in, which rules out overlong forms, surrogates and code points
// above U+10FFFF.
struct LeadForm {
  unsigned length;
  unsigned char second_low;
  unsigned char second_high;
};

LeadForm form_of(unsigned char lead) {
  if (lead < 0x80) return {1, 0, 0};
  if (lead < 0xC2) return {0, 0, 0};
  if (lead < 0xE0) return {2, 0x80, 0xBF};
  if (lead == 0xE0) return {3, 0xA0, 0xBF};
  if (lead == 0xED) return {3, 0x80, 0x9F};
  if (lead < 0xF0) return {3, 0x80, 0xBF};
  if (lead == 0xF0) return {4, 0x90, 0xBF};
  if (lead < 0xF4) return {4, 0x80, 0xBF};
  if (lead == 0xF4) return {4, 0x80, 0x8F};
  return {0, 0, 0};
}

}  // namespace

bool reads_as_utf8(const char* from, const char* to, bool more_follows) {
  const auto* p = reinterpret_cast<const unsigned char*>(from);
  const auto* end = reinterpret_cast<const unsigned char*>(to);
  while (p < end) {
    if (*p < 0x80) {
      ++p;
      continue;
    }
    const LeadForm form = form_of(*p);
    if (form.length == 0) return false;
    const auto available = static_cast<std::size_t>(end - p);
    const std::size_t present = available < form.length ? available : form.length;
    if (present > 1 && (p[1] < form.second_low || p[1] > form.second_high)) return false;
    for (std::size_t i = 2; i < present; ++i)
      if (!is_continuation(p[i])) return false;
    if (present < form.length) return more_follows;
    p += form.length;
  }
  return true;
}

std::string_view legacy_codeset_of_language(std::string_view locale_name) {
  const std::string_view language = locale_name.substr(0, locale_name.find_first_of("_.@"));
  if (language == "ja") return "CP932";
  if (language == "ko") return "CP949";
  if (language != "zh") return {};
  const std::string_view rest = locale_name.substr(language.size());
  const bool traditional = rest.starts_with("_TW") || rest.starts_with("_HK") ||
                           rest.starts_with("_MO");
  return traditional ? "CP950" : "CP936";
}

}  // namespace text
