/*
 * Turns num into a selection mode, decides each line's step as lines come, and reads the exit
 * status from what is left; select_line counts down remaining, which status_of then checks.
 */
#include "linesift/selection.h"

namespace linesift {

Selection make_selection(const Num& num) {
  // Zero is tested before the sign.
  if (num.value == 0) return {Selection::Mode::inverted, 0};
  if (num.negative) return {Selection::Mode::none, 0};
  return {Selection::Mode::nth, num.value};
}

Selection select_all() {
  return {Selection::Mode::all, 0};
}

Step select_line(Selection& selection, bool contains) {
  switch (selection.mode) {
    case Selection::Mode::all:
      return contains ? Step::write : Step::skip;
    case Selection::Mode::inverted:
      return contains ? Step::skip : Step::write;
    case Selection::Mode::none:
      return Step::skip;
    case Selection::Mode::nth:
      if (!contains || selection.remaining == 0) return Step::skip;
      // With num 2: the first matching line leaves 1 and is skipped, the second leaves 0 and is
      // written with a stop.
      return --selection.remaining == 0 ? Step::write_and_stop : Step::skip;
  }
  return Step::skip;
}

ExitStatus status_of(const Selection& selection) {
  switch (selection.mode) {
    case Selection::Mode::all:
    case Selection::Mode::inverted:
      return exit_ok;
    case Selection::Mode::nth:
      // Success only once the num-th matching line was reached.
      return selection.remaining == 0 ? exit_ok : exit_too_few;
    case Selection::Mode::none:
      return exit_too_few;
  }
  return exit_too_few;
}

}  // namespace linesift
