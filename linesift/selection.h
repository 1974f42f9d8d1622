// The selection rule: which lines are written, when reading stops, and the exit status it
// leaves. The same for byte text and UTF-16LE.
#pragma once

#include <cstdint>

#include "linesift/arguments.h"
#include "linesift/exit_status.h"

namespace linesift {

struct Selection {
  enum class Mode {
    all,       // no num: every line that holds the keyword
    nth,       // num > 0: only the num-th such line; reading stops right after it
    inverted,  // num 0: every line without the keyword
    none,      // num < 0: nothing
  };
  Mode mode;
  std::uint64_t remaining;  // nth: matching lines still to come up to the num-th, itself included
};

Selection make_selection(const Num& num);
// No num given.
Selection select_all();

enum class Step { skip, write, write_and_stop };

// The decision for one line.
Step select_line(Selection& selection, bool contains);

inline bool inverted(const Selection& selection) {
  return selection.mode == Selection::Mode::inverted;
}

// Whether a line can still be written: with a negative num none ever is.
inline bool selects_nothing(const Selection& selection) {
  return selection.mode == Selection::Mode::none;
}

ExitStatus status_of(const Selection& selection);

}  // namespace linesift
