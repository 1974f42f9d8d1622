// The tables of the strategy tests run once for each read strategy, as a test of their own
// (EachStrategy/ReadStrategies.TABLE/STRATEGY), so that ctest runs a table's strategies side
// by side. A table's random files are drawn strategy by strategy from one seed: a test draws
// those of every strategy and keeps its own, so that a strategy reads the same files whichever
// test runs it.
#pragma once

#include <gtest/gtest.h>

#include <cerrno>
#include <cstddef>
#include <string>
#include <vector>

#include "model.h"
#include "os/os.h"
#include "strategies.h"

namespace each_strategy {

class ReadStrategies : public testing::TestWithParam<std::size_t> {
 protected:
  static const strategies::Strategy& strategy() { return strategies::all()[GetParam()]; }
  static bool mine(std::size_t strategy_index) { return strategy_index == GetParam(); }
};

// The block sizes in two groups, by how long a case's stretches of short lines and its long
// lines must be to cross their edges. Blocks of a few bytes: 5000 bytes of short lines cross
// thousands of their edges, with every line of a stretch's pattern and at every offset, and a
// line of 17000 bytes spans four pieces. The larger blocks (up to 12290 bytes, and the long
// lines 65536): 20000 bytes, and lines of 70000. A case is made once for each group and
// checked at each of its block sizes.
struct BlockGroup {
  std::size_t stretch;    // bytes of short lines
  std::size_t long_line;  // bytes of a long line
  std::vector<std::size_t> blocks;
};

inline std::vector<BlockGroup> block_groups() {
  BlockGroup small{5000, 17000, {}}, large{20000, 70000, {}};
  for (const std::size_t block : strategies::block_sizes())
    (block < 64 ? small : large).blocks.push_back(block);
  return {small, large};
}

// One run of linesift on a file whose bytes cannot be read a second time: the model's answer
// want, or status 4 after whole lines of it and the reason. read_again: a run ended so.
inline void expect_answer_or_reason(const strategies::ReadAgainFault& fault,
                                    const std::string& keyword, const std::string& num,
                                    const strategies::Strategy& strategy, std::size_t block,
                                    const os::FileEncoding& encoding, const model::Answer& want,
                                    bool& read_again) {
  const std::string reason = fault.cut_short ? ": the file became shorter while it was read\n"
                                             : ": " + os::describe(os::Error{EIO}) + "\n";
  const model::Answer got =
      strategies::run_linesift(fault, keyword, num, strategy, block, encoding);
  const std::string where = std::string(strategy.name) + " " + std::to_string(block) + " '" +
                            num + "'" + (fault.cut_short ? " cut short" : "");
  if (got.status != 4) {
    ASSERT_TRUE(got.out == want.out) << where;
    ASSERT_EQ(got.status, want.status) << where;
    return;
  }
  read_again = true;
  ASSERT_FALSE(strategy.pipe) << where;
  const std::size_t message = got.out.find("linesift: cannot read ");
  ASSERT_NE(message, std::string::npos) << where;
  const std::string selected = got.out.substr(0, message);
  ASSERT_TRUE(want.out.starts_with(selected)) << where;
  ASSERT_TRUE(selected.empty() || selected.ends_with("\n")) << where;
  ASSERT_TRUE(got.out.ends_with(reason)) << where << ": " << got.out.substr(message);
}

}  // namespace each_strategy
