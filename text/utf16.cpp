#include "text/utf16.h"

namespace text {

void append_utf16(std::u16string& out, char32_t c) {
  if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) c = 0xFFFD;
  if (c < 0x10000) {
    out.push_back(static_cast<char16_t>(c));
    return;
  }
  c -= 0x10000;
  out.push_back(static_cast<char16_t>(0xD800 + (c >> 10)));
  out.push_back(static_cast<char16_t>(0xDC00 + (c & 0x3FF)));
}

namespace {

// The bytes a well-formed sequence may have after its first byte: how many follow, and the
// range of the second one (the rest are 80..BF). The second byte's range is what excludes
// overlong forms (E0, F0), surrogates (ED) and values above U+10FFFF (F4).
struct SequenceShape {
  std::size_t length;  // 0: the byte starts no sequence
  unsigned char second_min, second_max;
};

SequenceShape shape_of(unsigned char first) {
  if (first < 0x80) return {1, 0, 0};
  if (first >= 0xC2 && first <= 0xDF) return {2, 0x80, 0xBF};
  if (first == 0xE0) return {3, 0xA0, 0xBF};
  if (first == 0xED) return {3, 0x80, 0x9F};
  if (first >= 0xE1 && first <= 0xEF) return {3, 0x80, 0xBF};
  if (first == 0xF0) return {4, 0x90, 0xBF};
  if (first >= 0xF1 && first <= 0xF3) return {4, 0x80, 0xBF};
  if (first == 0xF4) return {4, 0x80, 0x8F};
  return {0, 0, 0};
}

}  // namespace

bool reads_as_utf8(const char* from, const char* to, bool more_follows) {
  const auto* p = reinterpret_cast<const unsigned char*>(from);
  const auto* end = reinterpret_cast<const unsigned char*>(to);
  while (p < end) {
    const SequenceShape shape = shape_of(*p);
    if (shape.length == 0) return false;
    const std::size_t left = static_cast<std::size_t>(end - p);
    const std::size_t present = left < shape.length ? left : shape.length;
    for (std::size_t taken = 1; taken < present; ++taken) {
      const unsigned char low = taken == 1 ? shape.second_min : 0x80;
      const unsigned char high = taken == 1 ? shape.second_max : 0xBF;
      if (p[taken] < low || p[taken] > high) return false;
    }
    if (present < shape.length) return more_follows;
    p += shape.length;
  }
  return true;
}

std::u16string utf8_to_utf16(std::string_view s) {
  std::u16string out;
  std::size_t i = 0;
  while (i < s.size()) {
    const unsigned char first = static_cast<unsigned char>(s[i]);
    const SequenceShape shape = shape_of(first);
    if (shape.length <= 1) {
      append_utf16(out, shape.length == 1 ? first : 0xFFFD);
      ++i;
      continue;
    }
    // The longest start of a well-formed sequence: a whole one is a character; a part of
    // one that breaks off is one U+FFFD, and decoding goes on at the byte that broke it.
    char32_t c = first & (0xFF >> (shape.length + 1));
    std::size_t taken = 1;
    for (; taken < shape.length && i + taken < s.size(); ++taken) {
      const unsigned char next = static_cast<unsigned char>(s[i + taken]);
      const unsigned char low = taken == 1 ? shape.second_min : 0x80;
      const unsigned char high = taken == 1 ? shape.second_max : 0xBF;
      if (next < low || next > high) break;
      c = (c << 6) | (next & 0x3F);
    }
    append_utf16(out, taken == shape.length ? c : 0xFFFD);
    i += taken;
  }
  return out;
}

namespace {

void append_utf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

}  // namespace

std::string utf16_to_utf8(std::u16string_view units) {
  std::string utf8;
  for (std::size_t i = 0; i < units.size(); ++i) {
    const char32_t unit = units[i];
    if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < units.size() && units[i + 1] >= 0xDC00 &&
        units[i + 1] <= 0xDFFF) {
      append_utf8(utf8, 0x10000 + ((unit - 0xD800) << 10) + (units[i + 1] - 0xDC00));
      ++i;
    } else {
      append_utf8(utf8, unit >= 0xD800 && unit <= 0xDFFF ? 0xFFFD : unit);
    }
  }
  return utf8;
}

}  // namespace text
