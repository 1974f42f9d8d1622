#include "text/pair_table.h"

#include <cstring>

#include "text/search.h"

namespace text {

std::uint32_t entry_of(std::string_view utf8) {
  std::uint32_t entry = static_cast<std::uint32_t>(utf8.size()) << 24;
  for (std::size_t i = 0; i < utf8.size(); ++i)
    entry |= static_cast<std::uint32_t>(static_cast<unsigned char>(utf8[i])) << (8 * i);
  return entry;
}

std::size_t decode_by_pair_table(const PairTable& table, std::string_view in, std::string& out) {
  static const std::uint32_t replacement = entry_of("\xEF\xBF\xBD");
  // No byte becomes more than three.
  const std::size_t old = out.size();
  out.resize(old + 3 * in.size());
  char* to = out.data() + old;
  const char* p = in.data();
  const char* end = p + in.size();
  while (p < end) {
    const unsigned char b = static_cast<unsigned char>(*p);
    if (b < 0x80 && table.ascii_as_is) {
      const char* high = find_high_byte(p, end);
      const char* stop = high ? high : end;
      std::memcpy(to, p, static_cast<std::size_t>(stop - p));
      to += stop - p;
      p = stop;
      continue;
    }
    std::uint32_t entry = table.single[b];
    std::size_t used = 1;
    if (entry == lead_byte) {
      if (end - p < 2) break;
      entry = table.pair[b - 0x80][static_cast<unsigned char>(p[1])];
      if (entry != no_character) used = 2;
    }
    if (entry == no_character) entry = replacement;
    const std::size_t length = entry >> 24;
    for (std::size_t i = 0; i < length; ++i) *to++ = static_cast<char>(entry >> (8 * i));
    p += used;
  }
  out.resize(static_cast<std::size_t>(to - out.data()));
  return static_cast<std::size_t>(end - p);
}

}  // namespace text
