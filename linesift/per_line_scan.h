// Byte text read line by line, each line in its own encoding (reader::reads_per_line): the
// stretches of lines read alike, the keyword and the output's character set of each, and the
// line that runs on past a run, held whole until its end decides its reading.
#pragma once

#include <algorithm>

#include "linesift/sifting.h"
#include "linesift/terminal_output.h"
#include "reader/legacy_read_again.h"
#include "text/char_rule.h"
#include "text/line_encoding.h"
#include "text/search.h"

namespace linesift {

// Output that converts is given the lines of a reading in that reading's character set.
inline void show_reading(Output& output, const reader::ByteReading& reading) {
  if (output.terminal) convert_terminal_output_from(*output.terminal, reading.codeset.c_str());
}

// The lines from here on are read in reading: its keyword is searched, and the output converts
// from its character set. What was put before goes out first, from the character set it was
// read in.
template <class Unit>
void take_reading(Sifting<Unit>& s, std::size_t reading) {
  if (reading == s.in_hand) return;
  const reader::ByteReading& next = s.per_line->readings[reading];
  if (s.output.terminal && next.codeset != s.per_line->readings[s.in_hand].codeset) {
    settle_output(s.output);
    flush_output(s.output);
    show_reading(s.output, next);
  }
  s.in_hand = reading;
  s.key = &s.choice.keys[reading];
}

// Whether the line [begin, end), read in s.key's reading, holds the keyword at a character start.
template <class Unit>
bool holds_keyword(const Sifting<Unit>& s, const Unit* begin, const Unit* end) {
  const Keyword<Unit>& key = *s.key;
  if (key.units.empty()) return true;
  for (const Unit* pos = begin; pos < end;) {
    const Unit* hit = find_keyword(key, pos, end);
    if (!hit || static_cast<std::size_t>(end - hit) < key.units.size()) return false;
    if (begins_character(key, begin, hit)) return true;
    pos = hit + 1;
  }
  return false;
}

// Where the file stands of position, a byte of the run in hand.
inline std::uint64_t offset_in_file(const reader::PieceRun& run, const char* position) {
  return run.offset + static_cast<std::uint64_t>(position - run.begin);
}

// The legacy reading left unknown at the end of the runs before: the lines [unknown_from,
// unknown_to) are read again from the file. unknown_to is where the lines in hand begin, a
// held line or the run's first line: runs follow one another in the file. Where they cannot
// all be read again, the run stops at the line that asked (stopped: s.outcome says why).
template <class Unit>
std::uint8_t unknown_legacy(Sifting<Unit>& s) {
  const reader::LegacyReadAgain again = reader::legacy_read_again(
      s.input, *s.per_line, s.unknown_from, s.unknown_to, s.unknown_from_legacy, s.read_again_room);
  if (again.lines == reader::ReadAgain::failed) stop_with(s, Outcome::read_failed, s.input.error);
  if (again.lines == reader::ReadAgain::cut_short) stop_with(s, Outcome::file_shrank, {});
  return again.legacy;
}

// Whether the file stopped being read for the legacy reading of a line that needed it.
template <class Unit>
bool stopped(const Sifting<Unit>& s) {
  return s.outcome != Outcome::finished;
}

// A line read line by line that ran on past a run, held whole, is decided at its end (after,
// in the run in hand): read in its own reading, after the lines before it.
template <class Unit>
Scan decide_held_line(Sifting<Unit>& s, const reader::PieceRun& run, const Unit* after) {
  const Unit* begin = reinterpret_cast<const Unit*>(s.open.held.bytes.get());
  const Unit* end = begin + s.open.held.size / sizeof(Unit);
  if (s.legacy.last == reader::no_reading) s.legacy.last = unknown_legacy(s);
  if (stopped(s)) return Scan::stop;
  take_reading(s, reader::reading_of_line(*s.per_line, s.legacy,
                                          reinterpret_cast<const char*>(begin),
                                          reinterpret_cast<const char*>(end)));
  const Step step = select_line(s.selection, holds_keyword(s, begin, end));
  if (step != Step::skip) copy_bytes(s.output, reinterpret_cast<const char*>(begin), s.open.held.size);
  s.open.state = OpenState::none;
  s.open.held.size = 0;
  if (step == Step::write_and_stop) return stop_after_line(s, run, after);
  return s.output.failed ? Scan::stop : Scan::more;
}

// The line in hand, read line by line, goes on in the run: held up to its line feed or all of
// the run. after is where the lines that begin in the run start.
template <class Unit>
Scan go_on_with_held_line(Sifting<Unit>& s, const reader::PieceRun& run, const Unit* begin,
                          const Unit* limit, const Unit*& after) {
  const Unit* lf = text::find_unit(begin, limit, Unit{'\n'});
  after = lf ? lf + 1 : limit;
  if (!hold(s.open.held, reinterpret_cast<const char*>(begin),
            static_cast<std::size_t>(after - begin) * sizeof(Unit)))
    return stop_with(s, Outcome::read_failed, os::out_of_memory());
  return lf || run.last ? decide_held_line(s, run, after) : Scan::more;
}

// Where the run is searched as one text: the legacy reading that the lines before line, a
// line start at or after the one asked before, leave a line of both. The lines between are
// looked at from line back, up to the last one that decides.
template <class Unit>
std::uint8_t legacy_before_line(Sifting<Unit>& s, const Unit* line) {
  const char* at = reinterpret_cast<const char*>(line);
  if (s.known_legacy == reader::no_reading) s.known_legacy = unknown_legacy(s);
  s.known_legacy = reader::legacy_before(*s.per_line, s.known_line, s.known_legacy, at);
  s.known_line = at;
  return s.known_legacy;
}

// The end of a run searched as one text: the legacy reading that its lines leave is found
// now, or where the file can be read again, left unknown until a line needs it.
template <class Unit>
void end_run_legacy(Sifting<Unit>& s, const reader::PieceRun& run, const Unit* whole_end) {
  if (!s.legacy_when_needed) {
    s.legacy.last = legacy_before_line(s, whole_end);
    return;
  }
  if (s.known_legacy != reader::no_reading) {
    s.unknown_from = offset_in_file(run, s.known_line);
    s.unknown_from_legacy = s.known_legacy;
  }
  s.unknown_to = offset_in_file(run, reinterpret_cast<const char*>(whole_end));
  s.legacy.last = reader::no_reading;
}

// The legacy reading of the line [line, line_end), its line feed included, no UTF-8, of a run
// searched as one text. A line valid in only one legacy encoding is read in it without a look
// at the lines before, and the lines after it are known from its end.
template <class Unit>
std::size_t legacy_of_line(Sifting<Unit>& s, const Unit* line, const Unit* line_end) {
  const char* begin = reinterpret_cast<const char*>(line);
  const char* end = reinterpret_cast<const char*>(line_end);
  const std::uint8_t decided = reader::legacy_deciding(begin, end);
  if (decided != reader::no_reading) {
    s.known_line = end;
    s.known_legacy = decided;
    return decided;
  }
  reader::LegacyChoice choice{legacy_before_line(s, line)};
  return reader::legacy_reading_of_line(*s.per_line, choice, begin, end);
}

// The lines of a run of byte text read line by line: stretches of lines read alike each
// searched as a file in one reading is (scan_stretch(from, to)), or where the reading is
// looked at only at matches all the run's whole lines at once; a line that the run ends
// inside of is held whole until its end, which decides its reading.
template <class Unit, class ScanStretch>
Scan scan_run_per_line(Sifting<Unit>& s, const reader::PieceRun& run, const Unit* begin,
                       const Unit* limit, ScanStretch scan_stretch) {
  const Unit* from = begin;
  if (s.open.state != OpenState::none) {
    if (go_on_with_held_line(s, run, begin, limit, from) == Scan::stop) return Scan::stop;
    if (from == limit) return Scan::more;
  }
  const Unit* open_line = begin + (run.open_line - run.begin) / sizeof(Unit);
  const Unit* whole_end = run.last ? limit : std::max(from, open_line);
  // Searched as one text: the legacy reading of a line at a match is found from the line back
  // (legacy_of_line), and that of the run's end from its end back.
  if (s.reading_at_matches) {
    s.known_line = reinterpret_cast<const char*>(from);
    s.known_legacy = s.legacy.last;
    if (from < whole_end && scan_stretch(from, whole_end) == Scan::stop) return Scan::stop;
    end_run_legacy(s, run, whole_end);
  }
  for (const Unit* pos = s.reading_at_matches ? whole_end : from; pos < whole_end;) {
    const reader::Stretch stretch =
        reader::next_stretch(*s.per_line, s.legacy, s.in_hand, reinterpret_cast<const char*>(pos),
                             reinterpret_cast<const char*>(whole_end));
    take_reading(s, stretch.reading);
    const Unit* stretch_end = reinterpret_cast<const Unit*>(stretch.end);
    if (scan_stretch(pos, stretch_end) == Scan::stop) return Scan::stop;
    pos = stretch_end;
  }
  if (whole_end == limit) return Scan::more;
  s.open.state = OpenState::undecided;
  s.open.held.size = 0;
  const Unit* ignored;
  return go_on_with_held_line(s, run, whole_end, limit, ignored);
}

// Whether the match at hit in the line [line, line_end) begins a character of the line's
// encoding. Where readings are looked at only at matches, the keyword is the same bytes in
// both: after a byte that ends every character of the legacy encoding it begins one there,
// and in UTF-8 any match of it does; elsewhere the line's reading decides.
template <class Unit>
bool begins_character_of_line(Sifting<Unit>& s, const Unit* line, const Unit* line_end,
                              const Unit* hit) {
  if (!s.reading_at_matches) return begins_character(*s.key, line, hit);
  if constexpr (sizeof(Unit) == 1) {
    if (hit == line) return true;
    const auto ends_every = [&](std::size_t reading) {
      const text::CharRule* rule = reader::rule_to_check(s.per_line->readings[reading]);
      return !rule || text::ends_character(*rule, static_cast<unsigned char>(hit[-1]));
    };
    const bool euc_jp_too = s.per_line->count == 3;
    if (ends_every(reader::legacy_reading) &&
        (!euc_jp_too || ends_every(reader::second_legacy_reading)))
      return true;
    if (text::is_utf8(line, line_end)) return true;
    const std::size_t reading =
        euc_jp_too ? legacy_of_line(s, line, line_end) : reader::legacy_reading;
    const text::CharRule* rule = reader::rule_to_check(s.per_line->readings[reading]);
    return !rule || text::begins_character(line, hit, *rule);
  }
  return true;
}

// Whether the output of a file read line by line changes with a line's reading.
inline bool output_per_reading(const reader::ByteReadings& readings, const Output& output) {
  for (std::size_t i = 1; i < readings.count; ++i)
    if (output.terminal && readings.readings[i].codeset != readings.readings[0].codeset)
      return true;
  return false;
}

// Whether the matches of a file read line by line may look at a line's reading only where
// they are found: one keyword's bytes in every reading, and output that does not change with
// the reading, or only lines with the keyword written, each taking its reading as it goes out.
inline bool reading_at_matches(const reader::ByteReadings& readings, bool same_keys,
                               const Output& output, const Selection& selection) {
  return same_keys && (!output_per_reading(readings, output) || !inverted(selection));
}

// A line with the keyword, of a run searched as one text, goes out in its reading: UTF-8
// where it is valid UTF-8, else the legacy reading that the run keeps. A line of ASCII reads
// the same in every reading, and goes out in the one in hand, as the stretches of lines do:
// the output's character set changes, and what was put before goes out, only where a line
// needs it.
template <class Unit>
void take_reading_of_written_line(Sifting<Unit>& s, const Unit* line, const Unit* line_end) {
  if constexpr (sizeof(Unit) == 1) {
    if (!s.reading_at_matches || !s.output.terminal) return;
    const char* high = text::find_high_byte(line, line_end);
    if (!high) return;
    take_reading(s, text::is_utf8(high, line_end) ? reader::utf8_reading
                    : s.per_line->count == 3      ? legacy_of_line(s, line, line_end)
                                                  : reader::legacy_reading);
  }
}

}  // namespace linesift
