// Literal searches over a block of byte text or UTF-16 units. Every function takes a
// half-open range [from, to) and answers a position in it, or nullptr. The vector kernel
// defaults to the fastest this processor runs; tests name each kind to check it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>

#include "text/kernels.h"

namespace text {

// Each search comes twice: with the fastest kernel (chosen once, at start-up), and with a
// kernel that the caller names.

// The first occurrence of key's bytes in [from, to). An empty key is found at from.
const char* find_bytes(const char* from, const char* to, std::span<const char> key);
const char* find_bytes(const char* from, const char* to, std::span<const char> key, Kernel kind);

// The search that find_bytes goes on with where the keyword's rarest byte turns out common:
// the first occurrence of key (two bytes or more) in [from, to).
const char* find_pairs(const char* from, const char* to, std::span<const char> key);
const char* find_pairs(const char* from, const char* to, std::span<const char> key, Kernel kind);

// Lines cut into pieces of at most piece_bytes: from is a piece start. Adds to pieces the
// pieces that end before to, and returns the start of the piece that holds to.
const char* count_pieces(const char* from, const char* to, std::size_t piece_bytes,
                         std::int64_t& pieces);
const char* count_pieces(const char* from, const char* to, std::size_t piece_bytes,
                         std::int64_t& pieces, Kernel kind);

inline const char* find_unit(const char* from, const char* to, char unit) {
  return static_cast<const char*>(std::memchr(from, unit, static_cast<std::size_t>(to - from)));
}

// The last unit in [from, to), or nullptr.
const char* rfind_unit(const char* from, const char* to, char unit);
const char* rfind_unit(const char* from, const char* to, char unit, Kernel kind);

inline const char16_t* find_unit(const char16_t* from, const char16_t* to, char16_t unit) {
  for (; from < to; ++from)
    if (*from == unit) return from;
  return nullptr;
}

inline const char16_t* rfind_unit(const char16_t* from, const char16_t* to, char16_t unit) {
  while (to > from)
    if (*--to == unit) return to;
  return nullptr;
}

inline const char* find_key(const char* from, const char* to, std::span<const char> key) {
  return find_bytes(from, to, key);
}

// Searches the units' bytes and keeps only hits that begin a unit, so a keyword never
// matches across two units.
const char16_t* find_key(const char16_t* from, const char16_t* to, std::span<const char16_t> key);

}  // namespace text
