// What the sifting of one file works with, shared by the search of its runs (sift.cpp) and
// the reading of byte text line by line (per_line_scan.h).
#pragma once

#include <cstddef>

#include "linesift/keyword.h"
#include "linesift/open_line.h"
#include "linesift/output.h"
#include "linesift/selection.h"
#include "linesift/sift.h"
#include "reader/byte_readings.h"
#include "reader/piece_reader.h"

namespace linesift {

enum class Scan { more, stop };

// What one file's sifting works with, and how it ended where it ended early.
template <class Unit>
struct Sifting {
  const Keyword<Unit>* key;  // the keyword of the lines in hand
  const KeyChoice<Unit>& choice;
  const reader::ByteReadings* per_line;  // byte text read line by line; else nullptr
  Selection& selection;
  Output& output;
  reader::PieceReader& input;
  OpenLine<Unit>& open;
  std::size_t in_hand = 0;       // per_line: the reading of the lines in hand
  // per_line, two readings whose keyword is the same bytes and whose lines go out alike: the
  // lines are searched as one text, and a line's reading is looked at only where a match
  // follows a byte that may lead a character of the legacy encoding.
  bool reading_at_matches = false;
  reader::LegacyChoice legacy{};  // per_line: what the lines so far leave a line of both
  Outcome outcome = Outcome::finished;
  os::Error error{};
};

template <class Unit>
Scan stop_with(Sifting<Unit>& s, Outcome outcome, os::Error error) {
  s.outcome = outcome;
  s.error = error;
  return Scan::stop;
}

}  // namespace linesift
