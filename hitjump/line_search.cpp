#include "hitjump/line_search.h"

#include <algorithm>
#include <span>
#include <vector>

#include "hitjump/per_line_search.h"
#include "reader/noted_matches.h"
#include "reader/pieces.h"
#include "text/char_rule.h"
#include "text/search.h"

namespace hitjump {

namespace {

// The reader hands out runs of complete pieces; here a piece is only where a run may end, and
// lines are found across runs: a line ends at a line feed, whatever its length.
template <class Unit>
constexpr std::size_t run_piece_units = sizeof(Unit) == 1 ? 4095 : 2047;

// The bytes that the search plan is chosen from.
constexpr std::size_t sample_bytes = 16 * 1024;

// What the rules need to know of the text before a position: it is the start of a match that
// counts when it begins a character and (UTF-16) is no U+FEFF at a line's start.
struct TextState {
  std::int64_t line_feeds;  // before the position: its line is line_feeds + 1
  text::CharCarry carry;    // byte text: what it owes to a character begun before it, not 0
                            // where it is inside one
  bool line_start;          // it begins a line
};

constexpr TextState text_start{0, false, true};

// Line feeds that the block step counted: [begin, end), a range of the run, holds count of them.
template <class Unit>
struct CountedFeeds {
  const Unit* begin;
  const Unit* end;
  std::int64_t count;
};

// What the block step counted, where it ran: none where no step ran (a range that may begin
// inside a unit then).
template <class Unit>
CountedFeeds<Unit> counted_feeds_of(const reader::PieceRun& run) {
  if (run.counted_begin == run.counted_end) return {nullptr, nullptr, 0};
  return {reinterpret_cast<const Unit*>(run.counted_begin),
          reinterpret_cast<const Unit*>(run.counted_end), run.counted};
}

// The keyword in one reading of the file.
template <class Unit>
struct ReadingKey {
  std::span<const Unit> units;
  text::KeyPlan plan;
  const text::CharRule* rule;  // byte text with a character rule; else nullptr
  bool written;                // false: the reading cannot write it, and it is found nowhere
  bool fits_a_line;            // a line feed only as the last unit
};

template <class Unit>
const Unit* find_keyword(const ReadingKey<Unit>& key, const Unit* from, const Unit* to) {
  return key.written ? text::find_key(from, to, key.plan) : nullptr;
}

template <class Unit>
struct KeySearch {
  const ReadingKey<Unit>* in_hand;  // the keyword of the file's reading
  // The last units of the longest keyword's length - 1 before the run (held of them, fewer at
  // the start), and after them the run's first units: a match that two runs share is searched
  // there.
  std::vector<Unit> joined;
  std::size_t held;
  TextState held_state;  // at the first held unit
};

template <class Unit>
std::int64_t line_feeds_between(const Unit* from, const Unit* to) {
  return static_cast<std::int64_t>(text::count_line_feeds(from, to));
}

// The line feeds in [from, to), taking those the block step counted where that saves a count.
template <class Unit>
std::int64_t line_feeds_in(const Unit* from, const Unit* to, const CountedFeeds<Unit>& counted) {
  if (!counted.begin || counted.begin < from || counted.begin > to)
    return line_feeds_between(from, to);
  const std::int64_t before = line_feeds_between(from, counted.begin);
  if (counted.end <= to) return before + counted.count + line_feeds_between(counted.end, to);
  if (counted.end - to < to - counted.begin)
    return before + counted.count - line_feeds_between(to, counted.end);
  return before + line_feeds_between(counted.begin, to);
}

// Moves state from from to to, forward over the units between them.
template <class Unit>
void advance(TextState& state, const Unit* from, const Unit* to, const KeySearch<Unit>& search,
             const CountedFeeds<Unit>& counted) {
  if (from == to) return;
  state.line_feeds += line_feeds_in(from, to, counted);
  if constexpr (sizeof(Unit) == 1) {
    if (search.in_hand->rule) state.carry = text::carry_at(from, to, *search.in_hand->rule, state.carry);
  }
  state.line_start = to[-1] == Unit{'\n'};
}

// Whether the match at hit, with the text before it as state says, lies in a line's text.
template <class Unit>
bool match_counts(const KeySearch<Unit>& search, const TextState& state, const Unit* hit) {
  if (!search.in_hand->fits_a_line || state.carry != 0) return false;
  return sizeof(Unit) == 1 || !(state.line_start && *hit == reader::byte_order_mark);
}

// Searches the matches that begin among the held units and end in the run's first units
// [begin, begin + size). Returns the line of the first that counts, or 0.
template <class Unit>
std::int64_t search_held(KeySearch<Unit>& search, const Unit* begin, std::size_t size) {
  Unit* joined = search.joined.data();
  std::copy(begin, begin + size, joined + search.held);
  const Unit* held_end = joined + search.held;
  const Unit* joined_end = held_end + size;
  TextState state = search.held_state;
  const Unit* at = joined;
  for (const Unit* pos = joined; pos < held_end;) {
    const Unit* hit = find_keyword(*search.in_hand, pos, joined_end);
    if (!hit || hit >= held_end) break;
    advance(state, at, hit, search, {});
    at = hit;
    if (match_counts(search, state, hit)) return state.line_feeds + 1;
    pos = hit + 1;
  }
  return 0;
}

// Searches one run for the first match that counts, also one that begins in the runs before
// it. Returns its line, or 0; then the run's last units are held for the next run.
template <class Unit>
std::int64_t search_run(KeySearch<Unit>& search, const reader::PieceRun& run) {
  const Unit* begin = reinterpret_cast<const Unit*>(run.begin);
  const Unit* end = begin + (run.end - run.begin) / sizeof(Unit);
  const std::size_t size = static_cast<std::size_t>(end - begin);
  const std::size_t key_units = search.in_hand->units.size();
  const std::size_t keep = key_units - 1;
  if (const std::int64_t line = search_held(search, begin, std::min(keep, size))) return line;
  Unit* joined = search.joined.data();
  if (size < keep) {
    // No match fits in the run alone: its units join the held ones.
    const std::size_t total = search.held + size;
    const std::size_t dropped = total - std::min(keep, total);
    advance(search.held_state, joined, joined + dropped, search, {});
    std::copy(joined + dropped, joined + total, joined);
    search.held = total - dropped;
    return 0;
  }
  TextState state = search.held_state;
  advance(state, joined, joined + search.held, search, {});
  const CountedFeeds<Unit> counted = counted_feeds_of<Unit>(run);
  reader::NotedMatches<Unit> noted = reader::noted_matches_of<Unit>(run, key_units);
  auto find = [&search](const Unit* from, const Unit* to) {
    return find_keyword(*search.in_hand, from, to);
  };
  const Unit* at = begin;
  for (const Unit* pos = begin; pos < end;) {
    const Unit* hit = reader::next_match(noted, pos, end, find);
    // A match that runs past the run is searched with the next one.
    if (!hit || static_cast<std::size_t>(end - hit) < key_units) break;
    advance(state, at, hit, search, counted);
    at = hit;
    if (match_counts(search, state, hit)) return state.line_feeds + 1;
    pos = hit + 1;
  }
  advance(state, at, end - keep, search, counted);
  search.held_state = state;
  std::copy(end - keep, end, joined);
  search.held = keep;
  return 0;
}

// The line of an empty keyword: it is in every line's text, and only a UTF-16 line that holds
// nothing but a U+FEFF has none; so the first line, where the file holds one.
template <class Unit>
std::int64_t first_line_with_text(const reader::PieceRun& run) {
  const Unit* pos = reinterpret_cast<const Unit*>(run.begin);
  const Unit* end = pos + (run.end - run.begin) / sizeof(Unit);
  if (sizeof(Unit) == 2 && pos < end && *pos == reader::byte_order_mark) ++pos;
  return pos < end ? 1 : 0;
}

// The step that the thread which read a block runs on it: notes the first position where the
// keyword's units begin, and counts the line feeds from the block's start to the last one
// before that position (or the block's end), so that the count ends inside the run that the
// block gives.
template <class Unit>
void note_first_hit(const void* context, const char* bytes, std::size_t size,
                    reader::StepNotes& notes) {
  const ReadingKey<Unit>& key = *static_cast<const ReadingKey<Unit>*>(context);
  const auto* units = reinterpret_cast<const Unit*>(bytes);
  const Unit* end = units + size / sizeof(Unit);  // an odd last byte is a unit not searched here
  const Unit* hit = find_keyword(key, units, end);
  const bool noted = hit && !notes.noted.empty();
  if (noted) {
    notes.noted[notes.noted_count++] = static_cast<std::uint32_t>((hit - units) * sizeof(Unit));
    notes.searched_to = static_cast<std::size_t>(hit - units + 1) * sizeof(Unit);
  } else if (!hit) {
    notes.searched_to =
        reader::whole_match_starts(static_cast<std::size_t>(end - units), key.units.size()) *
        sizeof(Unit);
  }
  const Unit* last_lf = text::rfind_unit(units, noted ? hit : end, Unit{'\n'});
  if (!last_lf) return;
  notes.counted_from = 0;
  notes.counted_to = static_cast<std::size_t>(last_lf + 1 - units) * sizeof(Unit);
  notes.counted = line_feeds_between(units, last_lf + 1);
}

// Reads the rest of the file, first in front, in runs and searches them for the keyword: byte
// text in the one reading of the file, or UTF-16 units.
template <class Unit>
LineSearch search_file(os::File* file, std::span<const char> first, ReadingKey<Unit> key,
                       const reader::Options& options) {
  char sample[sample_bytes];
  const std::span<const char> ahead = reader::sample_ahead(file, sample);
  key.plan = text::plan_key(key.units, ahead);
  key.fits_a_line = text::fits_a_line(key.units);
  // An empty keyword is in the first line.
  const bool empty = key.units.empty();
  KeySearch<Unit> search{&key, std::vector<Unit>(empty ? 0 : 2 * (key.units.size() - 1)), 0,
                         text_start};
  const reader::BlockStep step =
      empty ? reader::BlockStep{} : reader::BlockStep{note_first_hit<Unit>, &key};
  reader::PieceReader input{};
  reader::open_reader(input, file, first, options, {sizeof(Unit), run_piece_units<Unit>}, step);
  LineSearch found{0, false, {}};
  for (;;) {
    reader::PieceRun run;
    const reader::ReadStatus status = reader::next_pieces(input, run);
    if (status == reader::ReadStatus::failed) found = {0, true, input.error};
    if (status != reader::ReadStatus::pieces) break;
    found.line = empty ? first_line_with_text<Unit>(run) : search_run(search, run);
    if (found.line != 0 || run.last) break;
  }
  reader::close_reader(input);
  return found;
}

}  // namespace

LineSearch find_line(os::File* file, reader::ByteReadings& readings,
                     std::u16string_view wide_keyword, const reader::Options& options) {
  char mark[2];
  os::Error error{};
  const std::ptrdiff_t got = reader::read_first_bytes(file, mark, error);
  if (got < 0) return {0, true, error};
  if (got == 2 && mark[0] == '\xFF' && mark[1] == '\xFE') {
    reader::Options wide_options = options;
    wide_options.text_stream = false;  // UTF-16 bytes arrive as stored
    return search_file<char16_t>(
        file, {}, {std::span<const char16_t>(wide_keyword), {}, nullptr, true, true},
        wide_options);
  }
  // The CR LF rule of a text stream cannot change the line of a keyword without CR or LF: a
  // line ends at its LF either way, a match cannot hold the CR that goes, and a CR is never
  // inside a character nor a zero. The bytes are searched as read then, which saves a pass
  // over every byte. (CR and LF are the same bytes in every reading.)
  reader::Options byte_options = options;
  byte_options.cr_lf_kept =
      options.text_stream && !text::holds_cr_or_lf(readings.readings[0].key);
  const std::span<const char> first{mark, static_cast<std::size_t>(got)};
  if (reader::reads_per_line(readings))
    return find_line_per_line(file, first, readings, byte_options);
  const reader::ByteReading& reading = readings.readings[0];
  return search_file<char>(file, first,
                           {std::span<const char>(reading.key), {}, reader::rule_to_check(reading),
                            reading.key_written, true},
                           byte_options);
}

}  // namespace hitjump
