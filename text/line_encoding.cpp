#include "text/line_encoding.h"

#include <cstdint>
#include <cstring>

#include "text/kernels.h"
#include "text/search.h"

namespace text {

namespace {

// The first byte above 0x7F in [p, end), or end.
const unsigned char* skip_ascii(const unsigned char* p, const unsigned char* end) {
  return reinterpret_cast<const unsigned char*>(ascii_run_end(
      reinterpret_cast<const char*>(p), reinterpret_cast<const char*>(end)));
}

// The length of the UTF-8 sequence at p, whole and well-formed before end; 0 where it is not.
std::size_t utf8_sequence(const unsigned char* p, const unsigned char* end) {
  const unsigned char first = *p;
  std::size_t length;
  unsigned char second_min = 0x80, second_max = 0xBF;
  if (first >= 0xC2 && first <= 0xDF) {
    length = 2;
  } else if (first >= 0xE0 && first <= 0xEF) {
    length = 3;
    if (first == 0xE0) second_min = 0xA0;
    if (first == 0xED) second_max = 0x9F;
  } else if (first >= 0xF0 && first <= 0xF4) {
    length = 4;
    if (first == 0xF0) second_min = 0x90;
    if (first == 0xF4) second_max = 0x8F;
  } else {
    return 0;
  }
  if (static_cast<std::size_t>(end - p) < length) return 0;
  if (p[1] < second_min || p[1] > second_max) return 0;
  for (std::size_t i = 2; i < length; ++i)
    if (p[i] < 0x80 || p[i] > 0xBF) return 0;
  return length;
}

bool in(unsigned char b, unsigned char low, unsigned char high) {
  return b >= low && b <= high;
}

}  // namespace

namespace {

// The plain check, from a character start.
const char* utf8_valid_end_plain(const char* from, const char* to) {
  const auto* p = reinterpret_cast<const unsigned char*>(from);
  const auto* end = reinterpret_cast<const unsigned char*>(to);
  for (;;) {
    p = skip_ascii(p, end);
    if (p == end) return to;
    const std::size_t length = utf8_sequence(p, end);
    if (length == 0) return reinterpret_cast<const char*>(p);
    p += length;
  }
}

// The bytes the vector check looks at in one step.
constexpr std::size_t block_bytes = 64;

// The end of [from, to), shorter than 64 bytes, checked as the front of 64 bytes whose rest
// is zero bytes, which are ASCII: a sequence cut short by to is a fault there too. Most text
// checked in so few bytes is the rest of a line that is UTF-8; where there is a fault, the
// plain check finds it.
const char* utf8_valid_end_of_short(const kernel::Kernels* vector, const char* from,
                                    const char* to) {
  const auto size = static_cast<std::size_t>(to - from);
  if (size == 0) return to;
  alignas(block_bytes) char block[block_bytes] = {};
  std::memcpy(block, from, size);
  if (vector->utf8_whole_prefix(block, block + block_bytes) == block + block_bytes) return to;
  return utf8_valid_end_plain(from, to);
}

const char* utf8_valid_end_with(const kernel::Kernels* vector, const char* from, const char* to) {
  if (!vector || !vector->utf8_whole_prefix) return utf8_valid_end_plain(from, to);
  // The plain check first, on the first bytes: a line of another encoding mostly fails at its
  // first character. A sequence cut short by the end of those bytes is taken up again.
  constexpr std::ptrdiff_t first_bytes = 16;
  if (to - from > first_bytes) {
    const char* near = from + first_bytes;
    const char* valid = utf8_valid_end_plain(from, near);
    if (near - valid >= 4) return valid;  // a fault, not a cut
    from = valid;
  }
  // The vector check passes over what it finds whole; what is left after the last whole 64
  // bytes, or from the 64 that show a fault, is checked on.
  const char* whole = vector->utf8_whole_prefix(from, to);
  if (static_cast<std::size_t>(to - whole) < block_bytes)
    return utf8_valid_end_of_short(vector, whole, to);
  return utf8_valid_end_plain(whole, to);
}

// The fastest kernel, looked up once rather than at every line.
const kernel::Kernels* const fastest = kernel::kernels_of(best_kernel());

bool never_in_euc_jp(unsigned char b) {
  return (b >= 0x80 && b <= 0x8D) || (b >= 0x90 && b <= 0xA0) || b == 0xFF;
}

// Byte by byte, from a line start: the rule that the vector kernels follow 64 bytes at a time.
const char* find_euc_jp_line_plain(const char* from, const char* to) {
  const char* line = from;
  bool high = false, never = false;
  for (const char* at = from; at < to; ++at) {
    const unsigned char b = static_cast<unsigned char>(*at);
    if (b == '\n') {
      if (high && !never) return line;
      high = never = false;
      line = at + 1;
    } else if (b >= 0x80) {
      high = true;
      never = never || never_in_euc_jp(b);
    }
  }
  return high && !never ? line : nullptr;
}

const char* find_euc_jp_line_with(const kernel::Kernels* vector, const char* from,
                                  const char* to) {
  if (vector) {
    const char* rest = from;
    if (const char* line = vector->find_euc_jp_line(from, to, rest)) return line;
    from = rest;
  }
  return find_euc_jp_line_plain(from, to);
}

}  // namespace

const char* find_euc_jp_line(const char* from, const char* to) {
  return find_euc_jp_line_with(fastest, from, to);
}

const char* find_euc_jp_line(const char* from, const char* to, Kernel kind) {
  return find_euc_jp_line_with(kernel::kernels_of(kind), from, to);
}

const char* utf8_valid_end(const char* from, const char* to) {
  return utf8_valid_end_with(fastest, from, to);
}

const char* utf8_valid_end(const char* from, const char* to, Kernel kind) {
  return utf8_valid_end_with(kernel::kernels_of(kind), from, to);
}

bool is_cp932(const char* from, const char* to) {
  const auto* p = reinterpret_cast<const unsigned char*>(from);
  const auto* end = reinterpret_cast<const unsigned char*>(to);
  for (;;) {
    p = skip_ascii(p, end);
    if (p == end) return true;
    const unsigned char b = *p;
    if (in(b, 0xA1, 0xDF)) {
      ++p;
    } else if (in(b, 0x81, 0x9F) || in(b, 0xE0, 0xFC)) {
      if (end - p < 2 || !(in(p[1], 0x40, 0x7E) || in(p[1], 0x80, 0xFC))) return false;
      p += 2;
    } else {
      return false;
    }
  }
}

bool is_euc_jp(const char* from, const char* to) {
  const auto* p = reinterpret_cast<const unsigned char*>(from);
  const auto* end = reinterpret_cast<const unsigned char*>(to);
  for (;;) {
    p = skip_ascii(p, end);
    if (p == end) return true;
    const unsigned char b = *p;
    if (in(b, 0xA1, 0xFE)) {
      if (end - p < 2 || !in(p[1], 0xA1, 0xFE)) return false;
      p += 2;
    } else if (b == 0x8E) {
      if (end - p < 2 || !in(p[1], 0xA1, 0xDF)) return false;
      p += 2;
    } else if (b == 0x8F) {
      if (end - p < 3 || !in(p[1], 0xA1, 0xFE) || !in(p[2], 0xA1, 0xFE)) return false;
      p += 3;
    } else {
      return false;
    }
  }
}

}  // namespace text
