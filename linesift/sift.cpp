#include "linesift/sift.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <span>
#include <string>

#include "reader/looks.h"
#include "reader/pieces.h"
#include "text/char_search.h"
#include "text/search.h"

namespace linesift {

static_assert(std::endian::native == std::endian::little, "UTF-16LE units are read in place");

namespace {

// A line is cut into pieces of at most 4095 bytes (byte text) or 2047 units (UTF-16LE), and
// each piece is tested and written as a line of its own. The reader hands out runs of
// complete pieces that are searched as a whole; piece bounds are worked out only around a
// match and where lines are written.
constexpr std::size_t byte_piece_units = 4095;
constexpr std::size_t wide_piece_units = 2047;
// The text from which the bytes to look for are chosen.
constexpr std::size_t sample_bytes = 16 * 1024;

// Whether the keyword found at hit lies in the piece's text. An empty keyword is in every
// line of byte text, and in every UTF-16 line whose text is not empty.
template <class Unit>
bool piece_holds(const reader::Piece<Unit>& piece, const Unit* hit, std::size_t key_units) {
  if (key_units == 0) return sizeof(Unit) == 1 || piece.text_end > piece.text_begin;
  return hit >= piece.text_begin && hit <= piece.text_end &&
         static_cast<std::size_t>(piece.text_end - hit) >= key_units;
}

// Writes the text of every piece in [from, to), both piece starts.
template <class Unit>
void put_pieces(Output& output, const reader::PieceFinder<Unit>& run, const Unit* from,
                const Unit* to) {
  while (from < to) {
    if constexpr (sizeof(Unit) == 1) {
      // Byte text without a zero byte is written as it stands, many lines in one go.
      const Unit* zero = text::find_unit(from, to, Unit{0});
      if (!zero) return put_units(output, from, to);
    }
    const reader::Piece<Unit> piece =
        reader::piece_starting_at(from, run.limit, run.piece_units, from, run.cr_lf_kept);
    put_units(output, piece.text_begin, piece.text_end);
    from = piece.end;
  }
}

enum class Scan { more, stop };

// The keyword as searched: its units, the plan of its search, and for byte text under a
// double-byte code page the lead bytes (nullptr elsewhere, where every hit counts).
template <class Unit>
struct Keyword {
  std::span<const Unit> units;
  text::KeyPlan plan;
  const text::LeadBytes* lead;
  bool cr_lf_kept;  // the text is read with its CR LF pairs kept (reader::Options)
};

// Whether a hit begins a character of its piece; a piece begins at one. Only the bytes just
// before the hit are looked at (text::is_character_start), so the check costs nothing where
// the keyword is not found.
template <class Unit>
bool at_character_start(const Keyword<Unit>& key, const reader::Piece<Unit>& piece,
                        const Unit* hit) {
  if constexpr (sizeof(Unit) == 1) {
    if (key.lead)
      return text::is_character_start({piece.begin, static_cast<std::size_t>(hit - piece.begin)},
                                      *key.lead);
  }
  return true;
}

// Where scan_run goes on after a hit: past the hit's piece (a later hit in the same piece
// would run past the text's end just the same), or just past a dropped U+FEFF that the hit
// began with.
template <class Unit>
const Unit* after_hit(const reader::Piece<Unit>& piece, const Unit* hit) {
  return hit < piece.text_begin ? piece.text_begin : piece.end;
}

// Runs the selection over one run of complete pieces.
template <class Unit>
Scan scan_run(const reader::PieceRun& input, std::size_t piece_units, const Keyword<Unit>& key,
              Selection& selection, Output& output) {
  const Unit* begin = reinterpret_cast<const Unit*>(input.begin);
  const Unit* limit = begin + (input.end - input.begin) / sizeof(Unit);
  reader::Looks<Unit> hits = reader::looks_of<Unit>(input, key.units.size());
  auto search = [&key](const Unit* from, const Unit* to) {
    return text::find_key(from, to, key.plan);
  };
  reader::PieceFinder<Unit> run{limit, piece_units, begin, begin, key.cr_lf_kept};
  const Unit* pos = begin;
  const Unit* unwritten = begin;  // inverted selection: first piece not yet written
  while (pos < limit) {
    const Unit* hit = reader::next_match(hits, pos, limit, search);
    if (!hit) break;
    const reader::Piece<Unit> piece = reader::piece_at(run, hit);
    if (!at_character_start(key, piece, hit)) {
      pos = hit + 1;  // the second byte of a character: a later hit in the piece may count
      continue;
    }
    pos = after_hit(piece, hit);
    if (hit < piece.text_begin) continue;  // the keyword began with the dropped U+FEFF
    if (!piece_holds(piece, hit, key.units.size())) continue;
    if (inverted(selection)) {
      put_pieces(output, run, unwritten, piece.begin);
      unwritten = piece.end;
      continue;
    }
    const Step step = select_line(selection, true);
    if (step != Step::skip) put_units(output, piece.text_begin, piece.text_end);
    if (step == Step::write_and_stop || output.failed) return Scan::stop;
  }
  if (inverted(selection)) put_pieces(output, run, unwritten, limit);
  return output.failed ? Scan::stop : Scan::more;
}

template <class Unit>
struct StepKey {
  Keyword<Unit> key;
  std::size_t piece_units;
};

// The step that the thread which read a block runs on it: notes the positions at which
// scan_run will take up a hit, as many as there is room for, and how far it looked. After a
// hit it searches on where scan_run goes on. Pieces are known from the block's first line
// start on; before it, every occurrence is noted (scan_run checks whether it begins a
// character), after it only those that begin one. An empty keyword is left to the caller: it
// begins everywhere.
template <class Unit>
void note_hits(const void* context, const char* bytes, std::size_t size, reader::StepNotes& notes) {
  const auto& step = *static_cast<const StepKey<Unit>*>(context);
  const std::span<const Unit> key = step.key.units;
  if (key.empty()) return;
  const auto* units = reinterpret_cast<const Unit*>(bytes);
  const Unit* end = units + size / sizeof(Unit);  // an odd last byte is a unit not searched here
  const Unit* first_lf = text::find_unit(units, end, Unit{'\n'});
  const Unit* line_start = first_lf ? first_lf + 1 : end;
  reader::PieceFinder<Unit> pieces{end, step.piece_units, line_start, line_start,
                                   step.key.cr_lf_kept};
  const Unit* from = units;
  while (notes.look_count < notes.looks.size()) {
    const Unit* hit = text::find_key(from, end, step.key.plan);
    if (!hit) {
      const std::size_t whole =
          reader::whole_match_starts(static_cast<std::size_t>(end - units), key.size());
      notes.looked_to = std::max(static_cast<std::size_t>(from - units), whole) * sizeof(Unit);
      return;
    }
    if (hit < line_start) {
      notes.looks[notes.look_count++] = static_cast<std::uint32_t>((hit - units) * sizeof(Unit));
      from = hit + 1;
      continue;
    }
    // Only the piece's bounds count here: where its text ends is scan_run's to find.
    const reader::Piece<Unit> piece = reader::piece_at(pieces, hit, false);
    if (!at_character_start(step.key, piece, hit)) {
      from = hit + 1;
      continue;
    }
    notes.looks[notes.look_count++] = static_cast<std::uint32_t>((hit - units) * sizeof(Unit));
    from = after_hit(piece, hit);
  }
  notes.looked_to = static_cast<std::size_t>(from - units) * sizeof(Unit);
}

// Selects lines from the runs of complete pieces that input hands out, to the end of the data
// or the N-th match.
template <class Unit>
Outcome sift_runs(reader::PieceReader& input, std::size_t piece_units, const Keyword<Unit>& keyword,
                  Selection& selection, Output& output, os::Error& error) {
  for (;;) {
    // Lines from an input that may wait go out before the wait; from a file on a disk,
    // when the buffer is full, in fewer and larger writes.
    if (input.reads_may_wait && !flush_output(output)) return Outcome::write_failed;
    reader::PieceRun run;
    const reader::ReadStatus status = reader::next_pieces(input, run);
    if (status == reader::ReadStatus::end) return Outcome::finished;
    if (status == reader::ReadStatus::failed) {
      error = input.error;
      return Outcome::read_failed;
    }
    const Scan scan = scan_run(run, piece_units, keyword, selection, output);
    settle_output(output);  // the run's bytes are gone with the next one
    if (scan == Scan::stop || run.last) return Outcome::finished;
  }
}

// Reads the rest of the file in runs of complete pieces and selects lines from them.
template <class Unit>
Outcome sift(os::File* file, std::span<const char> first, std::span<const Unit> key,
             const text::LeadBytes* lead, std::size_t piece_units, const reader::Options& options,
             Selection& selection, Output& output, os::Error& error) {
  // The bytes to look for are chosen from a sample of the text ahead, where the file can be
  // read at an offset.
  char sample[sample_bytes];
  const Keyword<Unit> keyword{key, text::plan_key(key, reader::sample_ahead(file, sample)), lead,
                              options.cr_lf_kept};
  const StepKey<Unit> step_key{keyword, piece_units};
  const reader::BlockStep step{note_hits<Unit>, &step_key};
  reader::PieceReader input{};
  reader::open_reader(input, file, first, options, {sizeof(Unit), piece_units}, step);
  grow_output(output);
  Outcome outcome = sift_runs(input, piece_units, keyword, selection, output, error);
  reader::close_reader(input);
  // What was selected before a read error is written all the same, before the message.
  const bool written = flush_output(output);
  if (outcome == Outcome::finished && !written) outcome = Outcome::write_failed;
  if (output.failed) outcome = Outcome::write_failed;
  return outcome;
}

// The keyword as the system has it (wide on Windows), converted to UTF-16.
Outcome sift_utf16(os::File* file, os::NativeView keyword, reader::Options options,
                   Selection& selection, Output& output, os::Error& error) {
  copy_bytes(output, "\xFF\xFE", 2);
  const std::u16string key = os::to_utf16(keyword);
  if (output.sink.is_standard_output) os::set_stdout_binary();
  // With a negative num no line is written.
  if (selects_nothing(selection))
    return flush_output(output) ? Outcome::finished : Outcome::write_failed;
  options.text_stream = false;  // UTF-16 bytes arrive as stored
  return sift<char16_t>(file, {}, std::span<const char16_t>(key), nullptr, wide_piece_units,
                        options, selection, output, error);
}

}  // namespace

Outcome sift_file(os::File* file, const char* keyword, os::NativeView native_keyword,
                  const text::LeadBytes& lead, const reader::Options& options, Selection& selection,
                  Output& output, os::Error& error) {
  char mark[2];
  const std::ptrdiff_t got = reader::read_first_bytes(file, mark, error);
  if (got < 0) return Outcome::read_failed;
  if (got == 2 && mark[0] == '\xFF' && mark[1] == '\xFE')
    return sift_utf16(file, native_keyword, options, selection, output, error);
  if (selects_nothing(selection)) return Outcome::finished;
  const std::span<const char> key(keyword, std::strlen(keyword));
  // An empty keyword begins every line: it needs no character check.
  const text::LeadBytes* lead_bytes = !key.empty() && text::has_lead_bytes(lead) ? &lead : nullptr;
  if (output.sink.text_stream) {
    if (output.sink.is_standard_output) os::set_stdout_binary();
    output.crlf = true;
  }
  // Written to a text stream, text read through the text-stream rules may keep its CR LF pairs
  // as read, which saves a pass over every byte, when the keyword holds no CR or LF: it is then
  // found in the same places either way, since a match cannot hold the CR that goes. Pieces are
  // cut as if that CR took no room (reader/pieces.h), and only an LF without its CR gets one
  // on output: the bytes written are those of the text translated in full.
  reader::Options byte_options = options;
  byte_options.cr_lf_kept =
      options.text_stream && output.crlf && !text::holds_cr_or_lf({key.data(), key.size()});
  output.cr_lf_kept = byte_options.cr_lf_kept;
  return sift<char>(file, {mark, static_cast<std::size_t>(got)}, key, lead_bytes, byte_piece_units,
                    byte_options, selection, output, error);
}

}  // namespace linesift
