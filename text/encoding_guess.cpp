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
