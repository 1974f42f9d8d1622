#include "hitjump/per_line_search.h"

#include <algorithm>
#include <string>

#include "text/search.h"

namespace hitjump {

namespace {

// The reader hands out runs of complete pieces; a line longer than a piece is held here, whole,
// until its end decides its reading.
constexpr std::size_t run_piece_bytes = 4095;
constexpr std::size_t sample_bytes = 16 * 1024;

struct PerLineKey {
  std::string_view units;
  text::KeyPlan plan;
  const text::CharRule* rule;
  bool written;
};

struct PerLineSearch {
  const reader::ByteReadings& readings;
  PerLineKey keys[3];
  reader::LegacyChoice legacy{};
  std::size_t in_hand = 0;
  std::int64_t line_feeds = 0;  // before the line in hand
  bool in_line = false;         // a line runs on from the run before: held holds its start
  std::string held{};
};

// The first match of key in [begin, end), a stretch of whole lines, that lies in its line and
// begins a character there; nullptr where none does.
const char* first_counting_match(const PerLineKey& key, const char* begin, const char* end) {
  if (!key.written) return nullptr;
  if (key.units.empty()) return begin < end ? begin : nullptr;
  for (const char* pos = begin; pos < end;) {
    const char* hit = text::find_key(pos, end, key.plan);
    if (!hit) return nullptr;
    const char* lf = text::rfind_unit(begin, hit, '\n');
    const char* line = lf ? lf + 1 : begin;
    const char* line_end = text::find_unit(hit, end, '\n');
    const std::size_t in_line = static_cast<std::size_t>((line_end ? line_end + 1 : end) - hit);
    if (in_line >= key.units.size() &&
        (!key.rule || text::begins_character(line, hit, *key.rule)))
      return hit;
    pos = hit + 1;
  }
  return nullptr;
}

// The held line, ended: its line number where it holds the keyword in its reading, else 0.
// The line is searched before it is let go (clearing it ends its text at its first byte).
std::int64_t decide_held_line(PerLineSearch& search) {
  const char* begin = search.held.data();
  const char* end = begin + search.held.size();
  const std::size_t reading = reader::reading_of_line(search.readings, search.legacy, begin, end);
  const bool holds = first_counting_match(search.keys[reading], begin, end) != nullptr;
  search.in_line = false;
  search.held.clear();
  if (holds) return search.line_feeds + 1;
  ++search.line_feeds;
  return 0;
}

std::int64_t search_run(PerLineSearch& search, const reader::PieceRun& run) {
  const char* pos = run.begin;
  const char* end = run.end;
  if (search.in_line) {
    const char* lf = text::find_unit(pos, end, '\n');
    const char* line_end = lf ? lf + 1 : end;
    search.held.append(pos, line_end);
    if (!lf && !run.last) return 0;
    if (const std::int64_t line = decide_held_line(search)) return line;
    pos = line_end;
  }
  const char* whole_end = run.last ? end : std::max(pos, run.open_line);
  while (pos < whole_end) {
    const reader::Stretch stretch =
        reader::next_stretch(search.readings, search.legacy, search.in_hand, pos, whole_end);
    search.in_hand = stretch.reading;
    if (const char* hit = first_counting_match(search.keys[stretch.reading], pos, stretch.end))
      return search.line_feeds + static_cast<std::int64_t>(text::count_line_feeds(pos, hit)) + 1;
    search.line_feeds += static_cast<std::int64_t>(text::count_line_feeds(pos, stretch.end));
    pos = stretch.end;
  }
  if (whole_end < end) {
    search.in_line = true;
    search.held.assign(whole_end, end);
  }
  return 0;
}

}  // namespace

LineSearch find_line_per_line(os::File* file, std::span<const char> first,
                              const reader::ByteReadings& readings,
                              const reader::Options& options) {
  char sample[sample_bytes];
  const std::span<const char> ahead = reader::sample_ahead(file, sample);
  PerLineSearch search{readings, {}};
  for (std::size_t i = 0; i < readings.count; ++i) {
    const reader::ByteReading& reading = readings.readings[i];
    search.keys[i] = {reading.key, text::plan_key(std::span<const char>(reading.key), ahead),
                      reader::rule_to_check(reading), reading.key_written};
  }
  reader::PieceReader input{};
  reader::open_reader(input, file, first, options, {1, run_piece_bytes}, {});
  LineSearch found{0, false, {}};
  for (;;) {
    reader::PieceRun run;
    const reader::ReadStatus status = reader::next_pieces(input, run);
    if (status == reader::ReadStatus::failed) found = {0, true, input.error};
    if (status != reader::ReadStatus::pieces) break;
    found.line = search_run(search, run);
    if (found.line != 0 || run.last) break;
  }
  reader::close_reader(input);
  return found;
}

}  // namespace hitjump
