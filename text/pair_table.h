// Text of a character set of single bytes and pairs (code pages 932, 936, 949 and 950)
// decoded to UTF-8 by a table of what each byte, and each pair of a lead byte and the byte
// after it, decode to. The system's converter fills the table (os/terminal_text_posix.cpp), so
// that the text decodes as that converter decodes it, a character at a time: one lookup each,
// and runs of ASCII copied whole.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace text {

// An entry: the UTF-8 of a character (up to three bytes, the first in the lowest eight bits)
// and its length in the highest eight; no_character where the byte or the pair begins none
// (the byte is shown as U+FFFD and the next one decoded after it); lead_byte for a single
// byte that begins a pair.
constexpr std::uint32_t no_character = 0;
constexpr std::uint32_t lead_byte = 0xFF000000;

struct PairTable {
  std::uint32_t single[256];
  std::uint32_t pair[128][256];  // [lead byte - 0x80][the byte after it]
  bool row_filled[128];          // [lead byte - 0x80]: its pairs are in pair
  bool ascii_as_is;              // 00-7F decode to themselves
};

// The entry of a character whose UTF-8 is utf8 (one to three bytes).
std::uint32_t entry_of(std::string_view utf8);

// Appends the UTF-8 of in to out, U+FFFD for each byte that begins no character. Returns how
// many bytes at the end are left undecoded: one, a lead byte that in ends before its pair, or
// two or more from a lead byte whose row is not filled, which the caller fills before it
// decodes them.
std::size_t decode_by_pair_table(const PairTable& table, std::string_view in, std::string& out);

}  // namespace text
