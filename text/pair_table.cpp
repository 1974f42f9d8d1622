/*
 * Decodes single-byte and paired text to UTF-8 through a PairTable. entry_of packs a character's
 * bytes, first byte lowest, with its length in the top byte. decode_by_pair_table grows out by the
 * worst case, copies each entry as four bytes, advances by the entry's length, and then trims out
 * to what was written.
 */
#include "text/pair_table.h"

#include <bit>
#include <cstring>

#include "text/search.h"

namespace text {

static_assert(std::endian::native == std::endian::little, "entries are stored in place");

std::uint32_t entry_of(std::string_view utf8) {
  // For "A" the entry is 0x01000041: length 1 in the top byte, 0x41 in the lowest.
  std::uint32_t entry = static_cast<std::uint32_t>(utf8.size()) << 24;
  for (std::size_t i = 0; i < utf8.size(); ++i)
    entry |= static_cast<std::uint32_t>(static_cast<unsigned char>(utf8[i])) << (8 * i);
  return entry;
}

std::size_t decode_by_pair_table(const PairTable& table, std::string_view in, std::string& out) {
  static const std::uint32_t replacement = entry_of("\xEF\xBF\xBD");
  // No byte becomes more than three; an entry is stored as four bytes, its last one then
  // written over or cut off.
  const std::size_t old = out.size();
  out.resize(old + 3 * in.size() + 1);
  char* to = out.data() + old;
  const char* p = in.data();
  const char* end = p + in.size();
  while (p < end) {
    const unsigned char b = static_cast<unsigned char>(*p);
    if (b < 0x80 && table.ascii_as_is) {
      const char* run_end = ascii_run_end(p, end);
      std::memcpy(to, p, static_cast<std::size_t>(run_end - p));
      to += run_end - p;
      p = run_end;
      continue;
    }
    std::uint32_t entry = table.single[b];
    std::size_t used = 1;
    if (entry == lead_byte) {
      // The loop stops with p still on the lead byte, so the returned count begins with it.
      if (end - p < 2 || !table.row_filled[b - 0x80]) break;
      entry = table.pair[b - 0x80][static_cast<unsigned char>(p[1])];
      // When the pair has no character, used stays 1: only the lead byte becomes U+FFFD, and the
      // byte after it is decoded next on its own.
      if (entry != no_character) used = 2;
    }
    if (entry == no_character) entry = replacement;
    std::memcpy(to, &entry, 4);  // little-endian: the character's bytes first
    to += entry >> 24;
    p += used;
  }
  // Drops the unused tail of the worst-case allocation, including any fourth byte stored past the
  // last character.
  out.resize(static_cast<std::size_t>(to - out.data()));
  return static_cast<std::size_t>(end - p);
}

}  // namespace text
