/*
 * Parses a decimal number, optionally signed and surrounded by blanks, into a sign and a
 * magnitude.
 */
#include "linesift/arguments.h"

#include <limits>

namespace linesift {

namespace {

bool is_blank(char c) {
  return c == ' ' || (c >= '\t' && c <= '\r');
}

bool is_digit(char c) {
  return c >= '0' && c <= '9';
}

}  // namespace

std::optional<Num> parse_num(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && is_blank(text[i])) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  const std::size_t digits_begin = i;
  constexpr std::uint64_t largest = std::numeric_limits<std::uint64_t>::max();
  std::uint64_t value = 0;
  for (; i < text.size() && is_digit(text[i]); ++i) {
    const auto digit = static_cast<std::uint64_t>(text[i] - '0');
    // Saturates at the largest uint64 value instead of wrapping, so any overlong digit string
    // yields that maximum.
    value = value > (largest - digit) / 10 ? largest : value * 10 + digit;
  }
  // A sign with no digits, or empty text, gives no number; "-0" gives negative with value 0.
  if (i == digits_begin) return std::nullopt;
  while (i < text.size() && is_blank(text[i])) ++i;
  if (i != text.size()) return std::nullopt;
  return Num{negative, value};
}

}  // namespace linesift
