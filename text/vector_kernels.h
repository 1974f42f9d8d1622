// The vector kernels of the keyword search and of line-feed counting, written once over a
// vector width. Included only by the files that instantiate them for one instruction set
// (kernel_sse2.cpp, kernel_avx2.cpp); V supplies the width and a handful of operations:
//   Vec, width, splat(char), splat16(char16_t), load(const char*), equal(Vec, Vec),
//   equal16(Vec, Vec) (16-bit lanes), both(Vec, Vec), either(Vec, Vec), none(Vec), mask(Vec)
//   (bit i for byte i), minus(Vec, Vec), zero(), byte_sum(Vec).
// Nothing else is included but the kernels' declarations, so that no shared inline function
// is compiled for an instruction set that the processor may lack.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "text/kernels.h"

namespace text::kernel {

// Compares the candidates of one vector step in full: bit i of mask stands for at + i, where
// the pair's two bytes both match.
inline const char* check_candidates(const char* at, std::uint64_t mask, const Pair& pair) {
  while (mask != 0) {
    const char* candidate = at + __builtin_ctzll(mask);
    if (std::memcmp(candidate, pair.key, pair.size) == 0) return candidate;
    mask &= mask - 1;
  }
  return nullptr;
}

// The first position in [from, to) where the pair's keyword begins, among the positions whose
// two-vector step lies inside [from, to). from is left at the first position not tested.
template <class V>
const char* find_pairs(const char*& from, const char* to, const Pair& pair) {
  const std::size_t tail = pair.size - 1;
  const typename V::Vec first = V::splat(pair.key[pair.first]);
  const typename V::Vec second = V::splat(pair.key[pair.second]);
  for (; static_cast<std::size_t>(to - from) >= tail + 2 * V::width; from += 2 * V::width) {
    const char* low_at = from;
    const char* high_at = from + V::width;
    const typename V::Vec low = V::both(V::equal(V::load(low_at + pair.first), first),
                                        V::equal(V::load(low_at + pair.second), second));
    const typename V::Vec high = V::both(V::equal(V::load(high_at + pair.first), first),
                                         V::equal(V::load(high_at + pair.second), second));
    // One test tells that the two steps hold no candidate.
    if (V::none(V::either(low, high))) continue;
    if (const char* hit = check_candidates(low_at, V::mask(low), pair)) return hit;
    if (const char* hit = check_candidates(high_at, V::mask(high), pair)) return hit;
  }
  return nullptr;
}

// The last position of byte in [from, to), or nullptr; the bytes before the first whole
// vector from the end are left to the caller: returns from's side of them in rest.
template <class V>
const char* find_last(const char* from, const char* to, char byte, const char*& rest) {
  const typename V::Vec wanted = V::splat(byte);
  for (; static_cast<std::size_t>(to - from) >= V::width; to -= V::width) {
    const std::uint64_t mask = V::mask(V::equal(V::load(to - V::width), wanted));
    if (mask != 0) return to - V::width + (63 - __builtin_clzll(mask));
  }
  rest = to;
  return nullptr;
}

// The first unit in [from, to), or nullptr; the units after the last whole vector are left
// to the caller: returns their start in rest.
template <class V>
const char16_t* find_unit16(const char16_t* from, const char16_t* to, char16_t unit,
                            const char16_t*& rest) {
  constexpr std::size_t units = V::width / 2;
  const typename V::Vec wanted = V::splat16(unit);
  for (; static_cast<std::size_t>(to - from) >= units; from += units) {
    const std::uint64_t mask =
        V::mask(V::equal16(V::load(reinterpret_cast<const char*>(from)), wanted));
    if (mask != 0) return from + __builtin_ctzll(mask) / 2;
  }
  rest = from;
  return nullptr;
}

// The last unit in [from, to), or nullptr; the units before the first whole vector from the
// end are left to the caller: returns their end in rest.
template <class V>
const char16_t* find_last16(const char16_t* from, const char16_t* to, char16_t unit,
                            const char16_t*& rest) {
  constexpr std::size_t units = V::width / 2;
  const typename V::Vec wanted = V::splat16(unit);
  for (; static_cast<std::size_t>(to - from) >= units; to -= units) {
    const std::uint64_t mask =
        V::mask(V::equal16(V::load(reinterpret_cast<const char*>(to - units)), wanted));
    if (mask != 0) return to - units + (63 - __builtin_clzll(mask)) / 2;
  }
  rest = to;
  return nullptr;
}

// The line feeds in [p, p + size), size a multiple of the width and at most 255 widths (a
// lane's byte counter would wrap past that).
template <class V>
std::size_t count_line_feeds(const char* p, std::size_t size) {
  const typename V::Vec lf = V::splat('\n');
  typename V::Vec counts = V::zero();
  for (std::size_t i = 0; i < size; i += V::width)
    counts = V::minus(counts, V::equal(V::load(p + i), lf));  // a match is -1
  return V::byte_sum(counts);
}

}  // namespace text::kernel
