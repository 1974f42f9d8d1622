/*
 * Fills a text::PairTable by asking iconv to decode each single byte, and each pair after a lead
 * byte, on its own from the converter's first state. decode_alone resets the converter, decodes a
 * copy into an eight-byte buffer and sorts the outcome by errno. fill_single_bytes must run first:
 * it sets the single entries and marks every pair row unfilled. fill_pair_row then fills one lead
 * byte's row.
 */
#include "os/pair_table_posix.h"

#include <cerrno>
#include <cstring>
#include <string>
#include <string_view>

namespace os {

namespace {

constexpr std::size_t iconv_failed = static_cast<std::size_t>(-1);

enum class Decoded { character, none, cut };

// What decode gives for the bytes of in alone, from its first state: a character (its UTF-8
// in utf8), none, or a character cut short.
Decoded decode_alone(iconv_t decode, std::string_view in, std::string& utf8) {
  ::iconv(decode, nullptr, nullptr, nullptr, nullptr);
  // Callers pass one or two bytes, which this copy holds; iconv takes a non-const pointer to its
  // input.
  char copy[2];
  std::memcpy(copy, in.data(), in.size());
  char* from = copy;
  std::size_t left = in.size();
  char shown[8];
  char* to = shown;
  std::size_t room = sizeof shown;
  const std::size_t done = ::iconv(decode, &from, &left, &to, &room);
  // errno is saved before utf8.assign can allocate and change it.
  const int why = errno;
  utf8.assign(shown, static_cast<std::size_t>(to - shown));
  if (done != iconv_failed) return Decoded::character;
  // EINVAL means the input ended inside a character; any other failure counts as no character.
  return why == EINVAL ? Decoded::cut : Decoded::none;
}

}  // namespace

bool fill_single_bytes(iconv_t decode, text::PairTable& table) {
  std::string utf8;
  table.ascii_as_is = true;
  for (unsigned b = 0; b < 256; ++b) {
    const char byte[1] = {static_cast<char>(b)};
    switch (decode_alone(decode, {byte, 1}, utf8)) {
      case Decoded::character:
        if (utf8.empty() || utf8.size() > 3) return false;
        table.single[b] = text::entry_of(utf8);
        // ascii_as_is stays true only if each byte below 0x80 decodes to itself, e.g. 0x41 to "A".
        if (b < 0x80 && utf8 != std::string_view(byte, 1)) table.ascii_as_is = false;
        break;
      case Decoded::none:
        table.single[b] = text::no_character;
        table.ascii_as_is = table.ascii_as_is && b >= 0x80;
        break;
      case Decoded::cut:
        if (b < 0x80) return false;
        table.single[b] = text::lead_byte;
        break;
    }
  }
  for (bool& filled : table.row_filled) filled = false;
  ::iconv(decode, nullptr, nullptr, nullptr, nullptr);
  return true;
}

bool fill_pair_row(iconv_t decode, text::PairTable& table, unsigned char lead) {
  std::string utf8;
  // A lead byte is at least 0x80, since a lower one fails fill_single_bytes; lead 0x81 uses row 1.
  std::uint32_t* row = table.pair[lead - 0x80];
  for (unsigned after = 0; after < 256; ++after) {
    const char pair[2] = {static_cast<char>(lead), static_cast<char>(after)};
    switch (decode_alone(decode, {pair, 2}, utf8)) {
      case Decoded::character:
        // A pair is one character where the lead byte begins a pair.
        if (utf8.empty() || utf8.size() > 3) return false;
        row[after] = text::entry_of(utf8);
        break;
      case Decoded::none:
        row[after] = text::no_character;
        break;
      case Decoded::cut:
        return false;  // a character of three bytes or more
    }
  }
  ::iconv(decode, nullptr, nullptr, nullptr, nullptr);
  table.row_filled[lead - 0x80] = true;
  return true;
}

}  // namespace os
