#include "text/checksum.h"

#include <bit>
#include <cstring>

namespace text {

static_assert(std::endian::native == std::endian::little, "words are read in place");

namespace {

// Each word of 8 bytes is mixed into its sum with one multiplication: a changed byte changes
// that sum, and every multiplication after it keeps the difference.
constexpr std::uint64_t multiplier = 0x9E3779B97F4A7C15;

// A word into its sum: one multiplication, which keeps a difference (it is odd), so that the
// sums of four words run side by side at a multiplication each.
std::uint64_t added(std::uint64_t sum, std::uint64_t word) {
  return (sum ^ word) * multiplier;
}

// The sums into the value, the high bits folded into the low ones that the words' carries
// never reach.
std::uint64_t mixed(std::uint64_t sum, std::uint64_t word) {
  sum = (sum ^ word) * multiplier;
  return sum ^ (sum >> 29);
}

}  // namespace

void add_to_checksum(Checksum& checksum, const char* data, std::size_t size) {
  if (size == 0) return;
  std::uint64_t word_at = checksum.bytes / 8;  // the place of the word in hand
  std::size_t in_word = static_cast<std::size_t>(checksum.bytes % 8);
  checksum.bytes += size;
  // The word begun by the bytes added before.
  while (in_word != 0 && size > 0) {
    checksum.partial |= std::uint64_t{static_cast<unsigned char>(*data++)} << (8 * in_word);
    --size;
    if (++in_word == 8) {
      checksum.sums[word_at % 4] = added(checksum.sums[word_at % 4], checksum.partial);
      checksum.partial = 0;
      in_word = 0;
      ++word_at;
    }
  }
  const auto next_word = [&] {
    std::uint64_t word;
    std::memcpy(&word, data, 8);  // the same order as the partial word's bytes
    data += 8;
    size -= 8;
    return word;
  };
  // A word at a time up to the first sum, then four at a time.
  for (; size >= 8 && word_at % 4 != 0; ++word_at)
    checksum.sums[word_at % 4] = added(checksum.sums[word_at % 4], next_word());
  std::uint64_t a = checksum.sums[0], b = checksum.sums[1], c = checksum.sums[2],
                d = checksum.sums[3];
  for (; size >= 32; word_at += 4) {
    a = added(a, next_word());
    b = added(b, next_word());
    c = added(c, next_word());
    d = added(d, next_word());
  }
  checksum.sums[0] = a, checksum.sums[1] = b, checksum.sums[2] = c, checksum.sums[3] = d;
  for (; size >= 8; ++word_at)
    checksum.sums[word_at % 4] = added(checksum.sums[word_at % 4], next_word());
  for (std::size_t i = 0; i < size; ++i)
    checksum.partial |= std::uint64_t{static_cast<unsigned char>(data[i])} << (8 * i);
}

std::uint64_t checksum_value(const Checksum& checksum) {
  std::uint64_t sum = checksum.partial;
  for (const std::uint64_t lane : checksum.sums) sum = mixed(sum, lane);
  return mixed(sum, checksum.bytes);
}

}  // namespace text
