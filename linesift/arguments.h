// linesift's num argument: a whole number or nothing.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace linesift {

struct Num {
  bool negative;
  std::uint64_t value;  // exact; beyond 64 bits held at the largest value, which no count reaches
};

// Decimal digits with white space before and after them and one sign in front: "3", " +3 ",
// "-1". Anything else (an empty text, letters, a second sign, full-width digits) is no number.
std::optional<Num> parse_num(std::string_view text);

}  // namespace linesift
