#include "text/checksum.h"

#include <bit>
#include <cstring>

namespace text {

static_assert(std::endian::native == std::endian::little, "words are read in place");

namespace {

// Each word of 8 bytes is mixed into the sum with one multiplication: a changed byte changes
// the words after it through the carries of every multiplication that follows.
constexpr std::uint64_t multiplier = 0x9E3779B97F4A7C15;

std::uint64_t mixed(std::uint64_t sum, std::uint64_t word) {
  sum = (sum ^ word) * multiplier;
  return sum ^ (sum >> 29);
}

}  // namespace

void add_to_checksum(Checksum& checksum, const char* data, std::size_t size) {
  if (size == 0) return;
  std::size_t in_word = static_cast<std::size_t>(checksum.bytes % 8);
  checksum.bytes += size;
  // The word begun by the bytes added before.
  while (in_word != 0 && size > 0) {
    checksum.partial |= std::uint64_t{static_cast<unsigned char>(*data++)} << (8 * in_word);
    --size;
    if (++in_word == 8) {
      checksum.sum = mixed(checksum.sum, checksum.partial);
      checksum.partial = 0;
      in_word = 0;
    }
  }
  std::uint64_t sum = checksum.sum;
  for (; size >= 8; data += 8, size -= 8) {
    std::uint64_t word;
    std::memcpy(&word, data, 8);  // the same order as the partial word's bytes
    sum = mixed(sum, word);
  }
  checksum.sum = sum;
  for (std::size_t i = 0; i < size; ++i)
    checksum.partial |= std::uint64_t{static_cast<unsigned char>(data[i])} << (8 * i);
}

std::uint64_t checksum_value(const Checksum& checksum) {
  return mixed(mixed(checksum.sum, checksum.partial), checksum.bytes);
}

}  // namespace text
