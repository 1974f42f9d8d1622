// The vector kernels of the keyword search and of line-feed counting, written once over a
// vector width. Included only by the files that instantiate them for one instruction set
// (kernel_sse2.cpp, kernel_avx2.cpp); V supplies the width and a handful of operations:
//   Vec, width, splat(char), splat16(char16_t), load(const char*), equal(Vec, Vec),
//   equal16(Vec, Vec) (16-bit lanes), both(Vec, Vec), either(Vec, Vec), none(Vec), mask(Vec)
//   (bit i for byte i), minus(Vec, Vec), zero(), byte_sum(Vec), store(char*, Vec),
//   pick(Vec mask, Vec a, Vec b) (a where mask is set, else b), below(n) (the first n bytes
//   set, n at most width), shift_down(Vec) (byte i + 1 moved to byte i, the last zero) and
//   at_most(Vec a, Vec b) (the bytes where a <= b, unsigned).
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

// The first unit in [from, to), or nullptr. As find_first: the units after the last whole
// vector are tested with the vector that ends at to; only a range shorter than a vector is
// left to the caller, its start returned in rest.
template <class V>
const char16_t* find_unit16(const char16_t* from, const char16_t* to, char16_t unit,
                            const char16_t*& rest) {
  constexpr std::size_t units = V::width / 2;
  const typename V::Vec wanted = V::splat16(unit);
  if (static_cast<std::size_t>(to - from) < units) {
    rest = from;
    return nullptr;
  }
  for (; static_cast<std::size_t>(to - from) >= units; from += units) {
    const std::uint64_t mask =
        V::mask(V::equal16(V::load(reinterpret_cast<const char*>(from)), wanted));
    if (mask != 0) return from + __builtin_ctzll(mask) / 2;
  }
  rest = to;
  if (from == to) return nullptr;
  const std::size_t tested = units - static_cast<std::size_t>(to - from);
  const std::uint64_t mask =
      V::mask(V::equal16(V::load(reinterpret_cast<const char*>(to - units)), wanted)) >>
      (2 * tested);
  return mask != 0 ? from + __builtin_ctzll(mask) / 2 : nullptr;
}

// The first byte in [from, to), or nullptr. Four vectors are tested at once while none holds
// the byte, the usual case of a search for a rare byte; the bytes after the last whole vector
// are tested with the vector that ends at to, the bytes already tested masked off. Only a
// range shorter than a vector is left to the caller: returns its start in rest.
template <class V>
const char* find_first(const char* from, const char* to, char byte, const char*& rest) {
  const typename V::Vec wanted = V::splat(byte);
  if (static_cast<std::size_t>(to - from) < V::width) {
    rest = from;
    return nullptr;
  }
  for (; static_cast<std::size_t>(to - from) >= 4 * V::width; from += 4 * V::width) {
    const typename V::Vec a = V::equal(V::load(from), wanted);
    const typename V::Vec b = V::equal(V::load(from + V::width), wanted);
    const typename V::Vec c = V::equal(V::load(from + 2 * V::width), wanted);
    const typename V::Vec d = V::equal(V::load(from + 3 * V::width), wanted);
    if (V::none(V::either(V::either(a, b), V::either(c, d)))) continue;
    const std::uint64_t low = V::mask(a) | V::mask(b) << V::width;
    if (low != 0) return from + __builtin_ctzll(low);
    const std::uint64_t high = V::mask(c) | V::mask(d) << V::width;
    return from + 2 * V::width + __builtin_ctzll(high);
  }
  for (; static_cast<std::size_t>(to - from) >= V::width; from += V::width) {
    const std::uint64_t mask = V::mask(V::equal(V::load(from), wanted));
    if (mask != 0) return from + __builtin_ctzll(mask);
  }
  rest = to;
  if (from == to) return nullptr;
  const std::size_t tested = V::width - static_cast<std::size_t>(to - from);
  const std::uint64_t mask = V::mask(V::equal(V::load(to - V::width), wanted)) >> tested;
  return mask != 0 ? from + __builtin_ctzll(mask) : nullptr;
}

// The first byte above 0x7F in [from, to), or nullptr: the vector's own high bits. As
// find_first: four vectors at once while none has one, the bytes after the last whole vector
// tested with the vector that ends at to; only a range shorter than a vector is left to the
// caller, its start returned in rest.
template <class V>
const char* find_high(const char* from, const char* to, const char*& rest) {
  if (static_cast<std::size_t>(to - from) < V::width) {
    rest = from;
    return nullptr;
  }
  for (; static_cast<std::size_t>(to - from) >= 4 * V::width; from += 4 * V::width) {
    const typename V::Vec a = V::load(from);
    const typename V::Vec b = V::load(from + V::width);
    const typename V::Vec c = V::load(from + 2 * V::width);
    const typename V::Vec d = V::load(from + 3 * V::width);
    // The high bits alone: none() may test every bit.
    if (V::mask(V::either(V::either(a, b), V::either(c, d))) == 0) continue;
    const std::uint64_t low = V::mask(a) | V::mask(b) << V::width;
    if (low != 0) return from + __builtin_ctzll(low);
    const std::uint64_t high = V::mask(c) | V::mask(d) << V::width;
    return from + 2 * V::width + __builtin_ctzll(high);
  }
  for (; static_cast<std::size_t>(to - from) >= V::width; from += V::width) {
    const std::uint64_t mask = V::mask(V::load(from));
    if (mask != 0) return from + __builtin_ctzll(mask);
  }
  rest = to;
  if (from == to) return nullptr;
  const std::size_t tested = V::width - static_cast<std::size_t>(to - from);
  const std::uint64_t mask = V::mask(V::load(to - V::width)) >> tested;
  return mask != 0 ? from + __builtin_ctzll(mask) : nullptr;
}

// The text-stream rule of input over [data, data + size), in place: a CR right before an LF
// is dropped. Whole vectors are done while the byte after the vector is there to be looked
// at; done is set to where they end, and the bytes from there on are left to the caller.
// Returns the count of bytes kept from [data, data + done), which now begin at data. A vector
// is stored whole at the end of what is kept, which never reaches the bytes not yet loaded.
template <class V>
std::size_t drop_cr_before_lf(char* data, std::size_t size, std::size_t& done) {
  const typename V::Vec cr = V::splat('\r');
  const typename V::Vec lf = V::splat('\n');
  char* out = data;
  std::size_t i = 0;
  for (; size - i > V::width; i += V::width) {
    typename V::Vec bytes = V::load(data + i);
    std::uint64_t pairs =
        V::mask(V::both(V::equal(bytes, cr), V::equal(V::load(data + i + 1), lf)));
    std::size_t dropped = 0;
    for (; pairs != 0; pairs &= pairs - 1, ++dropped) {
      // The bytes after the CR move down over it.
      const std::size_t at = static_cast<std::size_t>(__builtin_ctzll(pairs)) - dropped;
      bytes = V::pick(V::below(at), bytes, V::shift_down(bytes));
    }
    V::store(out, bytes);
    out += V::width - dropped;
  }
  done = i;
  return static_cast<std::size_t>(out - data);
}

// Copies size bytes from in to out (apart from each other) with whole-vector moves, the last
// one overlapping the one before; below a vector's worth, two moves of 16, 8 or 4 bytes that
// overlap, or up to three bytes. Nothing outside [out, out + size) is written.
template <class V>
inline void copy_run(char* out, const char* in, std::size_t size) {
  if (size >= V::width) {
    for (std::size_t k = 0; k + V::width < size; k += V::width) V::store(out + k, V::load(in + k));
    V::store(out + size - V::width, V::load(in + size - V::width));
  } else if (size >= 16) {
    __builtin_memcpy(out, in, 16);
    __builtin_memcpy(out + size - 16, in + size - 16, 16);
  } else if (size >= 8) {
    __builtin_memcpy(out, in, 8);
    __builtin_memcpy(out + size - 8, in + size - 8, 8);
  } else if (size >= 4) {
    __builtin_memcpy(out, in, 4);
    __builtin_memcpy(out + size - 4, in + size - 4, 4);
  } else if (size > 0) {
    out[0] = in[0];
    out[size / 2] = in[size / 2];
    out[size - 1] = in[size - 1];
  }
}

// The text-stream rule of output: [in, in + size) copied to out with a CR in front of every
// LF, the runs between them a vector at a time (copy_run); with bare_only, only in front of an
// LF that does not follow a CR (after_cr: the byte before in was one), for text whose CR LF
// pairs were kept as read. The line feeds after the last whole vector are found with the
// vector that ends the range. A range shorter than a vector is left to the caller: done is
// set to 0 then, and to size otherwise. Returns the count of bytes written to out, which must
// have room for them.
template <class V>
std::size_t add_cr_before_lf(const char* in, std::size_t size, char* out, std::size_t& done,
                             bool bare_only, bool after_cr) {
  done = 0;
  if (size < V::width) return 0;
  const typename V::Vec lf = V::splat('\n');
  std::size_t written = 0;
  std::size_t from = 0;  // the first byte not yet written; an LF there goes out after its CR
  auto put_run_and_cr = [&](std::size_t at) {
    if (bare_only && (at > 0 ? in[at - 1] == '\r' : after_cr)) return;
    copy_run<V>(out + written, in + from, at - from);
    written += at - from;
    out[written++] = '\r';
    from = at;
  };
  std::size_t i = 0;
  for (; size - i >= V::width; i += V::width) {
    for (std::uint64_t feeds = V::mask(V::equal(V::load(in + i), lf)); feeds != 0; feeds &= feeds - 1)
      put_run_and_cr(i + static_cast<std::size_t>(__builtin_ctzll(feeds)));
  }
  if (i < size) {
    const std::size_t tested = V::width - (size - i);
    std::uint64_t feeds = V::mask(V::equal(V::load(in + size - V::width), lf)) >> tested;
    for (; feeds != 0; feeds &= feeds - 1)
      put_run_and_cr(i + static_cast<std::size_t>(__builtin_ctzll(feeds)));
  }
  copy_run<V>(out + written, in + from, size - from);
  written += size - from;
  done = size;
  return written;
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

// For each line feed of feeds, whether the line that it ends holds a bit of marks (marks
// holds no feed), carried_in where the line open at bit 0 held one before: the lowest mark of
// a line adds a carry that runs up the line's other bits to its feed and stops there. Returns
// the feeds whose line holds one; carried_out tells whether the line open past bit 63 does.
inline std::uint64_t lines_that_hold(std::uint64_t feeds, std::uint64_t marks, bool carried_in,
                                     bool& carried_out) {
  const std::uint64_t others = ~feeds;
  const std::uint64_t sum = others + marks;
  const std::uint64_t with_carry = sum + (carried_in ? 1 : 0);
  carried_out = sum < others || with_carry < sum;
  return with_carry & feeds;
}

// The start of the first line in [from, to), from a line start, that holds a byte above 0x7F
// and none of the bytes that EUC-JP never holds (80-8D, 90-A0, FF): a line that may be EUC-JP.
// Each 64 bytes give masks of their high bytes, of those that are never EUC-JP, and of line
// feeds; what each line holds is found at its feed without a branch per line, and what the
// line open past the 64 bytes holds is carried to the next. nullptr where no line that ends
// in the whole 64s is one, with rest set to the start of the line that runs on past them,
// which the plain check takes from there.
template <class V>
const char* find_euc_jp_line(const char* from, const char* to, const char*& rest) {
  const char* line = from;  // where the line open at the 64 bytes in hand begins
  bool high = false;        // that line holds a byte above 0x7F before them
  bool never = false;       // and one that EUC-JP never holds
  for (const char* at = from; to - at >= 64; at += 64) {
    std::uint64_t highs = 0, nevers = 0, feeds = 0;
#pragma GCC unroll 4
    for (std::size_t i = 0; i < 64 / V::width; ++i) {
      const typename V::Vec v = V::load(at + i * V::width);
      // 80-A0 are the bytes below A1 as signed ones; of them 8E and 8F (8E or 8F with the
      // lowest bit cleared) begin characters of EUC-JP.
      const typename V::Vec never_bytes = V::either(
          V::but_not(V::less_signed(v, V::splat('\xA1')),
                     V::equal(V::both(v, V::splat('\xFE')), V::splat('\x8E'))),
          V::equal(v, V::splat('\xFF')));
      highs |= V::mask(v) << (i * V::width);
      nevers |= V::mask(never_bytes) << (i * V::width);
      feeds |= V::mask(V::equal(v, V::splat('\n'))) << (i * V::width);
    }
    const std::uint64_t may_be = lines_that_hold(feeds, highs, high, high) &
                                 ~lines_that_hold(feeds, nevers, never, never);
    if (may_be != 0) {
      const std::uint64_t feeds_before = feeds & ((std::uint64_t{1} << __builtin_ctzll(may_be)) - 1);
      return feeds_before == 0 ? line : at + 64 - __builtin_clzll(feeds_before);
    }
    if (feeds != 0) line = at + 64 - __builtin_clzll(feeds);
  }
  rest = line;
  return nullptr;
}

// The checksum's lanes a vector at a time: a vector holds width / 8 of them, and the 32
// bytes of a block go to all four in order, as the plain loop adds them.
template <class V>
void add_lane_words(std::uint64_t sums[4], std::uint64_t sums_of_sums[4], const char* data,
                    std::size_t blocks) {
  constexpr std::size_t vectors = 32 / V::width;
  typename V::Vec a[vectors], b[vectors];
  for (std::size_t i = 0; i < vectors; ++i) {
    a[i] = V::load(reinterpret_cast<const char*>(sums) + i * V::width);
    b[i] = V::load(reinterpret_cast<const char*>(sums_of_sums) + i * V::width);
  }
  for (std::size_t n = 0; n < blocks; ++n, data += 32) {
#pragma GCC unroll 2
    for (std::size_t i = 0; i < vectors; ++i) {
      a[i] = V::add64(a[i], V::load(data + i * V::width));
      b[i] = V::add64(b[i], a[i]);
    }
  }
  for (std::size_t i = 0; i < vectors; ++i) {
    V::store(reinterpret_cast<char*>(sums) + i * V::width, a[i]);
    V::store(reinterpret_cast<char*>(sums_of_sums) + i * V::width, b[i]);
  }
}

}  // namespace text::kernel
