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

// How a keyword is searched, chosen once for it: the byte that the search looks for one by
// one while it stays rare, and the two bytes that the vector search matches where it does
// not. From a sample of the text, where one is given, they are the keyword's rarest bytes
// there, and a byte common in the sample sends the search to the vector search at once;
// without a sample they follow a rough rank of how common bytes are in log text.
struct KeyPlan {
  std::span<const char> key;
  std::size_t rare;
  std::size_t pair_first;   // pair_first < pair_second, for keywords of two bytes or more
  std::size_t pair_second;
  bool vector_at_once;
};

KeyPlan plan_key(std::span<const char> key, std::span<const char> sample = {});

// Each search comes twice: with the fastest kernel (chosen once, at start-up), and with a
// kernel that the caller names.

// The first occurrence of the keyword's bytes in [from, to). An empty keyword is found at from.
const char* find_bytes(const char* from, const char* to, const KeyPlan& plan);
const char* find_bytes(const char* from, const char* to, const KeyPlan& plan, Kernel kind);

inline const char* find_bytes(const char* from, const char* to, std::span<const char> key) {
  return find_bytes(from, to, plan_key(key));
}
inline const char* find_bytes(const char* from, const char* to, std::span<const char> key,
                              Kernel kind) {
  return find_bytes(from, to, plan_key(key), kind);
}

// The vector search that find_bytes goes on with where the rare byte turns out common: the
// first occurrence of the plan's keyword (two bytes or more) in [from, to).
const char* find_pairs(const char* from, const char* to, const KeyPlan& plan);
const char* find_pairs(const char* from, const char* to, const KeyPlan& plan, Kernel kind);

// Lines cut into pieces of at most piece_bytes: from is a piece start. Adds to pieces the
// pieces that end before to, and returns the start of the piece that holds to.
const char* count_pieces(const char* from, const char* to, std::size_t piece_bytes,
                         std::int64_t& pieces);
const char* count_pieces(const char* from, const char* to, std::size_t piece_bytes,
                         std::int64_t& pieces, Kernel kind);

// The line feeds in [from, to): bytes, or UTF-16 units.
std::size_t count_line_feeds(const char* from, const char* to);
std::size_t count_line_feeds(const char* from, const char* to, Kernel kind);
std::size_t count_line_feeds(const char16_t* from, const char16_t* to);

// The first unit in [from, to), or nullptr; and a copy of size bytes from in to out, apart
// from each other. The C library's memchr and memcpy where they are vector routines of their
// own (glibc); the vector kernels where the build says they are not (TEXT_OWN_BYTE_ROUTINES:
// the Windows C run-time's memchr, which Wine runs a byte at a time, and its memcpy, slow for
// a line's worth).
#if defined(TEXT_OWN_BYTE_ROUTINES)
const char* find_unit(const char* from, const char* to, char unit);
void copy_run(char* out, const char* in, std::size_t size);
#else
inline const char* find_unit(const char* from, const char* to, char unit) {
  return static_cast<const char*>(std::memchr(from, unit, static_cast<std::size_t>(to - from)));
}
inline void copy_run(char* out, const char* in, std::size_t size) {
  if (size > 0) std::memcpy(out, in, size);
}
#endif
// With a named kernel; the portable kind is memcpy.
void copy_run(char* out, const char* in, std::size_t size, Kernel kind);
// With a named kernel; the portable kind is memchr.
const char* find_unit(const char* from, const char* to, char unit, Kernel kind);

// The first byte above 0x7F in [from, to), or nullptr. Before it, ASCII text reads the same
// in UTF-8 and in every legacy code page; from it on, the bytes tell them apart.
const char* find_high_byte(const char* from, const char* to);
const char* find_high_byte(const char* from, const char* to, Kernel kind);

// The end of the ASCII at from: the first byte above 0x7F in [from, to), or to. A word at a
// time, for the short runs between the characters of a line, where a vector would not fill.
inline const char* ascii_run_end(const char* from, const char* to) {
  constexpr std::uint64_t high_bits = 0x8080808080808080ULL;
  while (to - from >= 8) {
    std::uint64_t word;
    std::memcpy(&word, from, sizeof word);
    if (word & high_bits) break;
    from += 8;
  }
  while (from < to && static_cast<unsigned char>(*from) < 0x80) ++from;
  return from;
}

// The last unit in [from, to), or nullptr.
const char* rfind_unit(const char* from, const char* to, char unit);
const char* rfind_unit(const char* from, const char* to, char unit, Kernel kind);

// The first and the last unit in [from, to) of UTF-16 units, or nullptr.
const char16_t* find_unit(const char16_t* from, const char16_t* to, char16_t unit);
const char16_t* find_unit(const char16_t* from, const char16_t* to, char16_t unit, Kernel kind);
const char16_t* rfind_unit(const char16_t* from, const char16_t* to, char16_t unit);
const char16_t* rfind_unit(const char16_t* from, const char16_t* to, char16_t unit, Kernel kind);

inline const char* find_key(const char* from, const char* to, const KeyPlan& plan) {
  return find_bytes(from, to, plan);
}

// A plan for a keyword of UTF-16 units: over their bytes.
inline KeyPlan plan_key(std::span<const char16_t> key, std::span<const char> sample = {}) {
  return plan_key({reinterpret_cast<const char*>(key.data()), key.size_bytes()}, sample);
}

// Searches the units' bytes with a plan for the keyword's units and keeps only hits that begin
// a unit, so a keyword never matches across two units.
const char16_t* find_key(const char16_t* from, const char16_t* to, const KeyPlan& plan);

// Whether a keyword can lie inside one line: a line feed, which ends a line, only as its last
// unit. One with a line feed before its end is in no line.
template <class Unit>
bool fits_a_line(std::span<const Unit> key) {
  for (std::size_t i = 0; i + 1 < key.size(); ++i)
    if (key[i] == Unit{'\n'}) return false;
  return true;
}

}  // namespace text
