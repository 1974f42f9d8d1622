// The tables of the strategy tests run once for each read strategy, as a test of their own
// (EachStrategy/ReadStrategies.TABLE/STRATEGY), so that ctest runs a table's strategies side
// by side. A table's random files are drawn strategy by strategy from one seed: a test draws
// those of every strategy and keeps its own, so that a strategy reads the same files whichever
// test runs it.
#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <vector>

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

}  // namespace each_strategy
