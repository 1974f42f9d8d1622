// What the sifting of one file works with, shared by the search of its runs (sift.cpp) and
// the reading of byte text line by line (per_line_scan.h).
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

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
  // per_line, readings whose keyword is the same bytes, and lines that go out alike or only
  // lines with the keyword written: the lines of each run are searched as one text, and a
  // line's reading is looked at only where a match follows a byte that may lead a character
  // of the legacy encoding, and where a line goes out converted.
  bool reading_at_matches = false;
  reader::LegacyChoice legacy{};  // per_line: what the lines so far leave a line of both
  // reading_at_matches: what the lines before known_line, a line start of the run, leave a line
  // of both; a line's legacy reading is found from its start back to there.
  const char* known_line = nullptr;
  std::uint8_t known_legacy = reader::legacy_reading;
  // reading_at_matches, with both legacy encodings, where the file can be read again: the legacy
  // reading at the end of a run is left unknown (reader::no_reading in legacy.last and
  // known_legacy) until a line needs it, and then found by reading the file's lines [unknown_from,
  // unknown_to) again, unknown_from_legacy before them. A file whose matches never need it is
  // not looked at line by line at all.
  bool legacy_when_needed = false;
  std::uint64_t unknown_from = 0;
  std::uint64_t unknown_to = 0;
  std::uint8_t unknown_from_legacy = reader::legacy_reading;
  std::vector<char> read_again_room{};
  Outcome outcome = Outcome::finished;
  os::Error error{};
  // UTF-16 data that ends in half a unit: that byte, right after the last run's units, and
  // whether it is a line of its own (after a line feed) rather than the last line's end.
  const char* half_unit = nullptr;
  bool half_unit_alone = false;
  // Where the num-th match ended, the line that stopped the reading: reading the file again
  // goes on from there.
  bool stopped_after_line = false;
  std::uint64_t after_line = 0;
};

// The num-th match ends at end, a position of the run in hand: the reading stops after it.
template <class Unit>
Scan stop_after_line(Sifting<Unit>& s, const reader::PieceRun& run, const Unit* end) {
  const char* after = reinterpret_cast<const char*>(end);
  if (after == s.half_unit && !s.half_unit_alone) ++after;  // the line's half unit
  s.stopped_after_line = true;
  s.after_line = run.offset + static_cast<std::uint64_t>(after - run.begin);
  return Scan::stop;
}

template <class Unit>
Scan stop_with(Sifting<Unit>& s, Outcome outcome, os::Error error) {
  s.outcome = outcome;
  s.error = error;
  return Scan::stop;
}

}  // namespace linesift
