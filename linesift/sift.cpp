#include "linesift/sift.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <span>
#include <string>

#include "linesift/keyword.h"
#include "linesift/match_notes.h"
#include "linesift/open_line.h"
#include "linesift/per_line_scan.h"
#include "linesift/run_lines.h"
#include "linesift/terminal_output.h"
#include "reader/noted_matches.h"
#include "text/search.h"

namespace linesift {

static_assert(std::endian::native == std::endian::little, "UTF-16LE units are read in place");

namespace {

// The reader carries an unfinished line of up to a piece in front of the next block; a longer
// line is handed out a piece at a time, and followed here from one run into the next.
constexpr std::size_t byte_piece_units = 4095;
constexpr std::size_t wide_piece_units = 2047;
// The text from which the bytes to look for are chosen.
constexpr std::size_t sample_bytes = 16 * 1024;

// Writes every line in [from, to), from a line start: byte text as it stands, UTF-16 without
// the U+FEFF that begins a line.
template <class Unit>
void put_lines(Output& output, const Unit* from, const Unit* to) {
  if constexpr (sizeof(Unit) == 2) {
    const Unit* first = from;
    while (from < to) {
      const Unit* mark = text::find_unit(from, to, reader::byte_order_mark);
      if (!mark) break;
      const bool starts_line = mark == first || mark[-1] == Unit{'\n'};
      put_units(output, from, starts_line ? mark : mark + 1);
      from = mark + 1;
    }
  }
  put_units(output, from, to);
}

// The half unit that ends UTF-16 data goes out as stored, after the last line's units where
// that line is written. It matches no keyword.
template <class Unit>
void put_half_unit(Sifting<Unit>& s) {
  if (s.half_unit) put_bytes(s.output, s.half_unit, 1);
}

// The decision on the line in hand, once it holds the keyword or has ended: what came before
// the run goes out first where it is written.
template <class Unit>
Scan decide_open_line(Sifting<Unit>& s, bool holds, const Unit* begin, const Unit* end) {
  const Step step = select_line(s.selection, holds);
  if (step != Step::skip) {
    switch (put_open_text(s.open, s.input, s.output)) {
      case WriteBack::written:
        break;
      case WriteBack::read_failed:
        return stop_with(s, Outcome::read_failed, s.input.error);
      case WriteBack::file_shrank:
        return stop_with(s, Outcome::file_shrank, {});
      case WriteBack::file_changed:
        return stop_with(s, Outcome::file_changed, {});
    }
    put_units(s.output, begin, end);
  }
  s.open.state = step == Step::skip ? OpenState::skipping : OpenState::writing;
  s.open.stop_at_end = step == Step::write_and_stop;
  s.open.held.size = 0;
  return Scan::more;
}

// The run in hand goes on with the line in hand: its part up to the line feed, or all of the
// run. after is where the lines that begin in the run start.
template <class Unit>
Scan go_on_with_open_line(Sifting<Unit>& s, const reader::PieceRun& run,
                          reader::NotedMatches<Unit>& noted, const Unit* begin, const Unit* limit,
                          const Unit*& after) {
  OpenLine<Unit>& open = s.open;
  // A run that is all one line holds no line feed: it need not be searched for one.
  const bool all_one_line = run.open_line == run.begin && !run.last;
  const Unit* lf = all_one_line ? nullptr : text::find_unit(begin, limit, Unit{'\n'});
  const Unit* end = lf ? lf + 1 : limit;
  const bool ends = lf || run.last;
  after = end;
  if (open.state == OpenState::writing) {
    put_units(s.output, begin, end);
  } else if (open.state == OpenState::undecided) {
    const bool holds = open_line_holds(open, *s.key, begin, end, [&](const Unit* a, const Unit* b) {
      return reader::next_match(noted, a, b, [&s](const Unit* from, const Unit* to) {
        return find_keyword(*s.key, from, to);
      });
    });
    if (holds || ends) {
      if (decide_open_line(s, holds, begin, end) == Scan::stop) return Scan::stop;
    } else if (!extend_open_line(open, *s.key, begin, end, !reader::can_read_again(s.input))) {
      return stop_with(s, Outcome::read_failed, os::out_of_memory());
    }
  }
  if (!lf && open.state == OpenState::writing) put_half_unit(s);
  if (!ends) return Scan::more;
  const bool stop = open.state == OpenState::writing && open.stop_at_end;
  open.state = OpenState::none;
  if (stop) return stop_after_line(s, run, end);
  return s.output.failed ? Scan::stop : Scan::more;
}

// A position of the run, in units.
template <class Unit>
const Unit* units_of(const Unit* run_begin, const reader::PieceRun& run, const char* at) {
  return run_begin + (at - run.begin) / sizeof(Unit);
}

// Runs the selection over the lines that begin in [from, limit), from a line start. A line
// that the run ends inside of is left open for the next run, decided where it holds the
// keyword already.
template <class Unit>
Scan scan_lines(Sifting<Unit>& s, const reader::PieceRun& run, reader::NotedMatches<Unit>& noted,
                const Unit* run_begin, const Unit* from, const Unit* limit) {
  const Keyword<Unit>& key = *s.key;
  const std::size_t key_units = key.units.size();
  auto search = [&key](const Unit* a, const Unit* b) { return find_keyword(key, a, b); };
  const bool inverted_selection = inverted(s.selection);
  LineFinder<Unit> lines{limit, from, from};
  const Unit* pos = from;
  const Unit* unwritten = from;  // inverted selection: the first line not yet written
  while (pos < limit) {
    const Unit* hit = reader::next_match(noted, pos, limit, search);
    if (!hit) break;
    const Line<Unit> line = line_at(lines, hit);
    const bool begins = begins_character_of_line(s, line.begin, line.end, hit);
    if (stopped(s)) {  // the lines before this one could not be read again
      if (inverted_selection) put_lines(s.output, unwritten, line.begin);
      return Scan::stop;
    }
    if (!begins) {
      pos = hit + 1;  // the second byte of a character: a later match in the line may count
      continue;
    }
    if (hit < line.text_begin) {
      pos = line.text_begin;  // the keyword began with the U+FEFF that is no text
      continue;
    }
    pos = line.end;
    if (!line_holds(line, hit, key_units)) continue;
    const Step step = select_line(s.selection, true);
    if (inverted_selection) {
      put_lines(s.output, unwritten, line.begin);
      unwritten = line.end;
    } else if (step != Step::skip) {
      take_reading_of_written_line(s, line.begin, line.end);
      if (stopped(s)) return Scan::stop;
      put_units(s.output, line.text_begin, line.end);
      if (line.end == limit && !s.half_unit_alone) put_half_unit(s);
    }
    if (line.end == limit && !run.last && limit[-1] != Unit{'\n'}) {
      s.open.state = step == Step::skip ? OpenState::skipping : OpenState::writing;
      s.open.stop_at_end = step == Step::write_and_stop;
      return Scan::more;
    }
    if (step == Step::write_and_stop) return stop_after_line(s, run, line.end);
    if (s.output.failed) return Scan::stop;
  }
  // The last line, where the run ends inside it, goes on in the next run.
  const Unit* open_begin =
      std::min(limit, std::max(from, units_of<Unit>(run_begin, run, run.open_line)));
  if (inverted_selection) {
    put_lines(s.output, unwritten, open_begin);
    if (unwritten < open_begin && !s.half_unit_alone) put_half_unit(s);
  }
  if (open_begin < limit) {
    const Unit* text_begin = text_begin_of(open_begin, limit);
    const std::uint64_t offset =
        run.offset + static_cast<std::uint64_t>(text_begin - run_begin) * sizeof(Unit);
    if (!open_line_at(s.open, key, offset, text_begin, limit, !reader::can_read_again(s.input)))
      return stop_with(s, Outcome::read_failed, os::out_of_memory());
  }
  return s.output.failed ? Scan::stop : Scan::more;
}

template <class Unit>
Scan scan_run(Sifting<Unit>& s, const reader::PieceRun& run) {
  const Unit* begin = reinterpret_cast<const Unit*>(run.begin);
  const Unit* limit = begin + (run.end - run.begin) / sizeof(Unit);
  if (run.last && (run.end - run.begin) % sizeof(Unit) != 0) {
    s.half_unit = run.end - 1;
    s.half_unit_alone = limit == begin ? s.open.state == OpenState::none : limit[-1] == Unit{'\n'};
  }
  // The matches that the block step noted serve the line in hand and the lines after it.
  reader::NotedMatches<Unit> noted =
      reader::noted_matches_of<Unit>(run, s.per_line ? s.choice.longest_units : s.key->units.size());
  if (s.per_line)
    return scan_run_per_line(s, run, begin, limit, [&](const Unit* from, const Unit* to) {
      return scan_lines(s, run, noted, begin, from, to);
    });
  const Unit* from = begin;
  if (s.open.state != OpenState::none &&
      go_on_with_open_line(s, run, noted, begin, limit, from) == Scan::stop)
    return Scan::stop;
  if (from == limit) return Scan::more;
  return scan_lines(s, run, noted, begin, from, limit);
}

// Selects lines from the runs that input hands out, to the end of the data or the N-th match.
template <class Unit>
void sift_runs(Sifting<Unit>& s) {
  for (;;) {
    // Lines from an input that may wait go out before the wait; from a file on a disk,
    // when the buffer is full, in fewer and larger writes.
    if (s.input.reads_may_wait && !flush_output(s.output)) return;
    reader::PieceRun run;
    const reader::ReadStatus status = reader::next_pieces(s.input, run);
    if (status == reader::ReadStatus::end) return;
    if (status == reader::ReadStatus::failed) {
      stop_with(s, Outcome::read_failed, s.input.error);
      return;
    }
    const Scan scan = scan_run(s, run);
    // Half a unit after a line feed is a line of its own, without the keyword.
    if (scan == Scan::more && s.half_unit_alone && select_line(s.selection, false) != Step::skip)
      put_half_unit(s);
    settle_output(s.output);  // the run's bytes are gone with the next one
    if (scan == Scan::stop || run.last) return;
  }
}

// The keyword's plan in each reading, from a sample of the text ahead where the file can be
// read at an offset.
template <class Unit>
void plan_keywords(KeyChoice<Unit>& choice, os::File* file) {
  char sample[sample_bytes];
  const std::span<const char> ahead = reader::sample_ahead(file, sample);
  for (std::size_t i = 0; i < choice.count; ++i) {
    Keyword<Unit>& key = choice.keys[i];
    key.plan = text::plan_key(key.units, ahead);
    // A line holds a keyword only whole, its line feed included: one with a line feed before
    // its end is in no line.
    key.written = key.written && text::fits_a_line(key.units);
    choice.longest_units = std::max(choice.longest_units, key.units.size());
  }
}

// Reads the rest of the file in runs and selects lines from them. readings: those of byte
// text, else nullptr.
template <class Unit>
Outcome sift(os::File* file, std::span<const char> first, KeyChoice<Unit>& choice,
             reader::ByteReadings* readings, std::size_t piece_units,
             const reader::Options& options, Selection& selection, Output& output,
             os::Error& error) {
  plan_keywords(choice, file);
  const reader::BlockStep step{note_matches<Unit>, &choice};
  reader::PieceReader input{};
  reader::open_reader(input, file, first, options, {sizeof(Unit), piece_units}, step);
  grow_output(output);
  OpenLine<Unit> open;
  open.window.reserve(2 * choice.longest_units);  // the window and the units joined to it
  const bool per_line = readings && reader::reads_per_line(*readings);
  Sifting<Unit> s{&choice.keys[0], choice, per_line ? readings : nullptr, selection, output, input,
                  open};
  s.reading_at_matches =
      per_line && reading_at_matches(*readings, choice.same_keys, output, selection);
  s.legacy_when_needed =
      s.reading_at_matches && readings->count == 3 && reader::can_read_again(input);
  sift_runs(s);
  reader::close_reader(input);
  // A file that is read on after the program (standard input that is a file, as in
  // "(linesift KEY - 1; cat) < log") goes on right after the num-th match, wherever reading
  // ahead stopped.
  if (s.stopped_after_line && reader::can_read_again(input)) {
    os::Error ignored;
    os::seek(file, s.after_line, ignored);
  }
  // What was selected before a read error is written all the same, before the message.
  const bool written = flush_output(output);
  error = s.error;
  if (output.failed || (s.outcome == Outcome::finished && !written)) {
    error = output.error;
    return Outcome::write_failed;
  }
  return s.outcome;
}

// The keyword as the system has it (wide on Windows), converted to UTF-16.
Outcome sift_utf16(os::File* file, os::NativeView keyword, reader::Options options,
                   Selection& selection, Output& output, os::Error& error) {
  // A terminal is given the lines in its own character set, without the byte-order mark;
  // anything else gets the bytes as stored, behind FF FE.
  if (!output.terminal || !convert_terminal_output_from(*output.terminal, "UTF-16LE"))
    copy_bytes(output, "\xFF\xFE", 2);
  const std::u16string key = os::to_utf16(keyword);
  if (output.sink.is_standard_output) os::set_stdout_binary();
  // With a negative num no line is written.
  if (selects_nothing(selection))
    return flush_output(output) ? Outcome::finished : Outcome::write_failed;
  options.text_stream = false;  // UTF-16 bytes arrive as stored
  KeyChoice<char16_t> choice;
  choice.keys[0] = {std::span<const char16_t>(key), {}, nullptr};
  return sift<char16_t>(file, {}, choice, nullptr, wide_piece_units, options, selection, output,
                        error);
}

// The keyword of each reading of byte text, and the character rule it is matched by.
KeyChoice<char> byte_keywords(const reader::ByteReadings& readings) {
  return reader::keys_of_readings<Keyword<char>>(
      readings, [](const reader::ByteReading& reading, const text::CharRule* rule) {
        return Keyword<char>{std::span<const char>(reading.key), {}, rule, reading.key_written};
      });
}

}  // namespace

Outcome sift_file(os::File* file, reader::ByteReadings& readings, os::NativeView native_keyword,
                  const reader::Options& options, Selection& selection, Output& output,
                  os::Error& error) {
  char mark[2];
  const std::ptrdiff_t got = reader::read_first_bytes(file, mark, error);
  if (got < 0) return Outcome::read_failed;
  if (got == 2 && mark[0] == '\xFF' && mark[1] == '\xFE')
    return sift_utf16(file, native_keyword, options, selection, output, error);
  if (selects_nothing(selection)) return Outcome::finished;
  KeyChoice<char> choice = byte_keywords(readings);
  show_reading(output, readings.readings[0]);
  if (output.sink.text_stream) {
    if (output.sink.is_standard_output) os::set_stdout_binary();
    output.crlf = true;
  }
  // Written to a text stream, text read through the text-stream rules may keep its CR LF pairs
  // as read, which saves a pass over every byte, when the keyword holds no CR or LF: it is then
  // found in the same places either way, since a match cannot hold the CR that goes, and lines
  // end at the same line feeds. Only an LF without its CR gets one on output: the bytes
  // written are those of the text translated in full. (CR and LF are the same bytes in every
  // reading.)
  const std::string& key = readings.readings[0].key;
  reader::Options byte_options = options;
  byte_options.cr_lf_kept = options.text_stream && output.crlf && !text::holds_cr_or_lf(key);
  output.cr_lf_kept = byte_options.cr_lf_kept;
  return sift<char>(file, {mark, static_cast<std::size_t>(got)}, choice, &readings,
                    byte_piece_units, byte_options, selection, output, error);
}

}  // namespace linesift
