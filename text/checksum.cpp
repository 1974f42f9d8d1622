#include "text/checksum.h"

#include <bit>
#include <cstring>

namespace text {

static_assert(std::endian::native == std::endian::little, "words are read in place");

namespace {

// A word into its lane: two additions, so that four lanes run side by side at a fraction of a
// cycle a word. A changed word changes the lane's sum; words moved change its sum of sums.
void add_word(Checksum& checksum, std::size_t lane, std::uint64_t word) {
  checksum.sums[lane] += word;
  checksum.sums_of_sums[lane] += checksum.sums[lane];
}

// The 8 bytes at data as a word, in the same order as the partial word's bytes.
std::uint64_t word_of(const char* data) {
  std::uint64_t word;
  std::memcpy(&word, data, 8);
  return word;
}

// The lanes into the value: each sum mixed in with a multiplication, which keeps a difference
// (it is odd), and the high bits folded into the low ones that the carries never reach.
constexpr std::uint64_t multiplier = 0x9E3779B97F4A7C15;

std::uint64_t mixed(std::uint64_t sum, std::uint64_t word) {
  sum = (sum ^ word) * multiplier;
  return sum ^ (sum >> 29);
}

// The fastest kernel, looked up once rather than at every call.
const kernel::Kernels* const fastest = kernel::kernels_of(best_kernel());

void add_with(const kernel::Kernels* vector, Checksum& checksum, const char* data,
              std::size_t size) {
  if (size == 0) return;
  std::uint64_t word_at = checksum.bytes / 8;  // the place of the word in hand
  std::size_t in_word = static_cast<std::size_t>(checksum.bytes % 8);
  checksum.bytes += size;
  // The word begun by the bytes added before.
  while (in_word != 0 && size > 0) {
    checksum.partial |= std::uint64_t{static_cast<unsigned char>(*data++)} << (8 * in_word);
    --size;
    if (++in_word == 8) {
      add_word(checksum, word_at % 4, checksum.partial);
      checksum.partial = 0;
      in_word = 0;
      ++word_at;
    }
  }
  // A word at a time up to the first lane, then four at a time.
  for (; size >= 8 && word_at % 4 != 0; ++word_at, data += 8, size -= 8)
    add_word(checksum, word_at % 4, word_of(data));
  if (vector && size >= 32) {
    const std::size_t blocks = size / 32;
    vector->add_lane_words(checksum.sums, checksum.sums_of_sums, data, blocks);
    word_at += 4 * blocks;
    data += 32 * blocks;
    size -= 32 * blocks;
  }
  // The lanes held in locals, apart from checksum, which the bytes read might alias.
  std::uint64_t a0 = checksum.sums[0], a1 = checksum.sums[1], a2 = checksum.sums[2],
                a3 = checksum.sums[3];
  std::uint64_t b0 = checksum.sums_of_sums[0], b1 = checksum.sums_of_sums[1],
                b2 = checksum.sums_of_sums[2], b3 = checksum.sums_of_sums[3];
  for (; size >= 32; word_at += 4, data += 32, size -= 32) {
    b0 += a0 += word_of(data);
    b1 += a1 += word_of(data + 8);
    b2 += a2 += word_of(data + 16);
    b3 += a3 += word_of(data + 24);
  }
  checksum.sums[0] = a0, checksum.sums[1] = a1, checksum.sums[2] = a2, checksum.sums[3] = a3;
  checksum.sums_of_sums[0] = b0, checksum.sums_of_sums[1] = b1;
  checksum.sums_of_sums[2] = b2, checksum.sums_of_sums[3] = b3;
  for (; size >= 8; ++word_at, data += 8, size -= 8) add_word(checksum, word_at % 4, word_of(data));
  for (std::size_t i = 0; i < size; ++i)
    checksum.partial |= std::uint64_t{static_cast<unsigned char>(data[i])} << (8 * i);
}

}  // namespace

void add_to_checksum(Checksum& checksum, const char* data, std::size_t size) {
  add_with(fastest, checksum, data, size);
}

void add_to_checksum(Checksum& checksum, const char* data, std::size_t size, Kernel kind) {
  add_with(kernel::kernels_of(kind), checksum, data, size);
}

std::uint64_t checksum_value(const Checksum& checksum) {
  std::uint64_t sum = checksum.partial;
  for (std::size_t lane = 0; lane < 4; ++lane)
    sum = mixed(mixed(sum, checksum.sums[lane]), checksum.sums_of_sums[lane]);
  return mixed(sum, checksum.bytes);
}

}  // namespace text
