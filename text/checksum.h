// A checksum of bytes that arrive in parts of any size: the same bytes give the same sum
// however they are cut. Fast rather than strong: it tells bytes read again from a file from
// the bytes read there before, where the file was rewritten in between.
#pragma once

#include <cstddef>
#include <cstdint>

#include "text/kernels.h"

namespace text {

// Words of 8 bytes, each added into one of four lanes by its place (word k into lane k % 4),
// so that four run side by side: to the lane's sum of words, and that sum to the lane's sum
// of sums, which tells where a word stood (two sums of Fletcher's kind, modulo 2^64).
struct Checksum {
  std::uint64_t sums[4] = {};
  std::uint64_t sums_of_sums[4] = {};
  std::uint64_t bytes = 0;    // how many were added
  std::uint64_t partial = 0;  // the bytes of the word not yet complete
};

// The lanes 32 bytes at a time with the fastest vector kernels, or with those of kind.
void add_to_checksum(Checksum& checksum, const char* data, std::size_t size);
void add_to_checksum(Checksum& checksum, const char* data, std::size_t size, Kernel kind);
// The sum of all the bytes added.
std::uint64_t checksum_value(const Checksum& checksum);

}  // namespace text
