/*
 * Checks linesift's number parser and line selector one call at a time. parse_num is run over a
 * table of texts. Selections made from a parsed Num are fed one match result per line through
 * select_line, with status_of read between steps.
 */
#include <gtest/gtest.h>

#include <limits>

#include "linesift/arguments.h"
#include "linesift/selection.h"

namespace {

using linesift::Num;
using linesift::Step;

// The table shows that white space and one sign may surround the digits, and that a minus sign is
// kept even on zero. It also shows that values past 32 bits are exact, and that digits beyond the
// largest 64-bit value saturate to it rather than failing.
TEST(ParseNum, TakesWholeNumbersExactlyAndNothingElse) {
  constexpr std::uint64_t largest = std::numeric_limits<std::uint64_t>::max();
  const struct {
    const char* text;
    bool valid;
    bool negative;
    std::uint64_t value;
  } cases[] = {
      {"2", true, false, 2},
      {" +2 ", true, false, 2},
      {"\t\n\v\f\r 7", true, false, 7},
      {"-0", true, true, 0},
      {"-1", true, true, 1},
      {"4294967296", true, false, 4294967296},
      {"4294967297", true, false, 4294967297},
      {"2147483648", true, false, 2147483648},
      {"18446744073709551615", true, false, largest},
      {"99999999999999999999", true, false, largest},
      {"", false, false, 0},
      {" ", false, false, 0},
      {"abc", false, false, 0},
      {"-c", false, false, 0},
      {"3x", false, false, 0},
      {"+-1", false, false, 0},
      {"- 1", false, false, 0},
      {"1 2", false, false, 0},
      {"\xEF\xBC\x92", false, false, 0},  // a full-width 2 (UTF-8)
      {"\x82\x51", false, false, 0},      // the same in code page 932
  };
  for (const auto& c : cases) {
    const std::optional<Num> num = linesift::parse_num(c.text);
    ASSERT_EQ(num.has_value(), c.valid) << c.text;
    // Only a valid parse has fields to compare, so the zeros in invalid rows go unchecked.
    if (!num) continue;
    EXPECT_EQ(num->negative, c.negative) << c.text;
    EXPECT_EQ(num->value, c.value) << c.text;
  }
}

TEST(SelectLine, CountsDownToTheNthMatchBeyond32Bits) {
  auto selection = linesift::make_selection({false, 2});
  EXPECT_EQ(linesift::select_line(selection, false), Step::skip);
  EXPECT_EQ(linesift::select_line(selection, true), Step::skip);
  // After one of two matches the selection still reports too few; the status turns ok only once
  // the target line is written.
  EXPECT_EQ(linesift::status_of(selection), linesift::exit_too_few);
  EXPECT_EQ(linesift::select_line(selection, true), Step::write_and_stop);
  EXPECT_EQ(linesift::status_of(selection), linesift::exit_ok);

  // 4294967297 is 1 when cut to 32 bits, so a first match that stopped here would show a truncated
  // count.
  auto far = linesift::make_selection({false, 4294967297});
  EXPECT_EQ(linesift::select_line(far, true), Step::skip);
  EXPECT_EQ(linesift::status_of(far), linesift::exit_too_few);
}

TEST(SelectLine, AllWritesEveryMatch) {
  auto selection = linesift::select_all();
  for (int i = 0; i < 3; ++i) EXPECT_EQ(linesift::select_line(selection, true), Step::write);
  EXPECT_EQ(linesift::select_line(selection, false), Step::skip);
  EXPECT_EQ(linesift::status_of(selection), linesift::exit_ok);
}

// A negative number never reaches a line, so every match is skipped and the status stays too few.
TEST(SelectLine, NegativeSelectsNothing) {
  auto selection = linesift::make_selection({true, 5});
  for (int i = 0; i < 3; ++i) EXPECT_EQ(linesift::select_line(selection, true), Step::skip);
  EXPECT_EQ(linesift::status_of(selection), linesift::exit_too_few);
}

// Zero writes the non-matching lines whatever its sign, and it ends ok since no count is awaited.
TEST(SelectLine, ZeroInvertsAndNeverCounts) {
  for (const bool negative : {false, true}) {
    auto selection = linesift::make_selection({negative, 0});
    EXPECT_EQ(linesift::select_line(selection, true), Step::skip);
    EXPECT_EQ(linesift::select_line(selection, false), Step::write);
    EXPECT_EQ(linesift::status_of(selection), linesift::exit_ok);
  }
}

}  // namespace
