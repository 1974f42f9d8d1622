// What both fuzz targets share: taking fields off the front of the fuzzer's input, the block
// size it asks for (or LOGTOOLS_FUZZ_BLOCK, which forces one), and hex dumps of the inputs
// that differed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "reader/piece_reader.h"
#include "strategies.h"

namespace fuzz {

// Fields are taken off the front; past the end of the input every field is zero or empty.
// The views point into the fuzzer's own buffer, which ends exactly where the input ends, so
// the address sanitizer sees a read past it.
struct Input {
  const char* at;
  std::size_t left;

  unsigned byte() {
    if (left == 0) return 0;
    --left;
    return static_cast<unsigned char>(*at++);
  }
  unsigned two_bytes() {
    const unsigned low = byte();
    return low | byte() << 8;
  }
  std::string_view bytes(std::size_t n) {
    if (n > left) n = left;
    const std::string_view taken(at, n);
    at += n, left -= n;
    return taken;
  }
  std::string_view rest() { return bytes(left); }
};

// Up to the first zero byte: what a command-line argument can carry.
inline std::string argument(std::string_view bytes) {
  return std::string(bytes.substr(0, bytes.find('\0')));
}

inline const strategies::Strategy& strategy_of(unsigned byte) {
  const auto all = strategies::all();
  return all[byte % all.size()];
}

// LOGTOOLS_FUZZ_BLOCK, when set: every run reads blocks of that many bytes.
inline std::size_t forced_block = 0;

inline void read_forced_block() {
  const char* value = std::getenv("LOGTOOLS_FUZZ_BLOCK");
  if (!value || !*value) return;
  char* end = nullptr;
  const unsigned long bytes = std::strtoul(value, &end, 10);
  if (*end != '\0' || bytes < 2 || bytes > reader::default_block_bytes) {
    std::fprintf(stderr, "LOGTOOLS_FUZZ_BLOCK must be a block size from 2 to %zu\n",
                 reader::default_block_bytes);
    std::exit(2);
  }
  forced_block = bytes;
}

// Mostly small blocks, where a piece spans many reads; now and then one of the block sizes
// the strategy tests name, the default among them. The two bytes are taken in any case, so
// that an input means the same with and without LOGTOOLS_FUZZ_BLOCK.
inline std::size_t block_of(unsigned two_bytes) {
  if (forced_block) return forced_block;
  if (two_bytes >= 0xF000) {
    const auto sizes = strategies::block_sizes();
    return sizes[two_bytes % sizes.size()];
  }
  return 2 + two_bytes % 4095;
}

inline std::string hex(std::string_view bytes) {
  static const char digits[] = "0123456789abcdef";
  std::string out;
  for (const char c : bytes) {
    const unsigned char b = static_cast<unsigned char>(c);
    out += digits[b >> 4];
    out += digits[b & 15];
  }
  return out;
}

inline void print_field(const char* name, std::string_view bytes) {
  std::fprintf(stderr, "  %s (%zu bytes): %s\n", name, bytes.size(), hex(bytes).c_str());
}

}  // namespace fuzz
