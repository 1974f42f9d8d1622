#include "reader/piece_reader.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "reader/pieces.h"

namespace reader {

namespace {

// The largest block: a block step notes positions in 32 bits.
constexpr std::size_t max_block_bytes = std::size_t{1} << 30;
// Blocks tried in turn when memory is short, before the reader's own room.
constexpr std::size_t smaller_block_bytes[] = {16 * 1024, own_block_bytes};

// The room for the carried tail and a block. Blocks are read to a page boundary: tail_room is
// a multiple of a page.
std::size_t room_bytes(std::size_t block_bytes) {
  return tail_room + block_bytes + block_slack;
}

// The room for blocks read on this thread, made at the first need. With little memory the
// blocks become smaller rather than fail.
void ensure_room(PieceReader& reader) {
  if (reader.room) return;
  reader.room = os::allocate_pages(room_bytes(reader.options.block_bytes));
  for (const std::size_t smaller : smaller_block_bytes) {
    if (reader.room || reader.options.block_bytes <= smaller) break;
    reader.options.block_bytes = smaller;
    reader.room = os::allocate_pages(room_bytes(reader.options.block_bytes));
  }
  if (!reader.room) {
    // The system has no memory left for a room: blocks of a page, in the reader's own room.
    reader.options.block_bytes = std::min(reader.options.block_bytes, own_block_bytes);
    reader.room = reader.own_room;
  }
}

bool worth_reading_ahead(PieceReader& reader) {
  const os::FileFacts facts = os::file_facts(reader.file);
  if (!facts.regular || reader.options.ahead == Ahead::never) return false;
  if (reader.options.ahead == Ahead::always) return true;
  // A file of a few blocks is read before a second thread would have started.
  const std::uint64_t at = os::position(reader.file);
  return os::usable_processors() >= 2 && facts.size > at &&
         facts.size - at >= reader.options.ahead_min_bytes;
}

struct Block {
  char* start;  // the carried tail, then the bytes read
  std::size_t tail_bytes;
  std::size_t bytes_read;  // after the tail; none at the end of the data
  bool read_failed;
  StepNotes notes;  // the block step's, when it ran on the bytes read
  bool translated;  // the text-stream rules were applied to the bytes read on their own
  text::TranslatedBlock text;
};

// Moves the carried tail into the room, in front of where the next bytes are read, so that
// the block starts at an even address.
char* place_tail(PieceReader& reader) {
  const std::size_t tail = reader.carried_bytes;
  char* start = reader.room + tail_room - tail - tail % 2;
  // The tail may lie in this very room, where the block before was; an empty one may have no
  // address at all, which memmove must not be given.
  if (tail > 0) std::memmove(start, reader.carried_tail, tail);
  reader.carried_tail = start;
  return start;
}

void read_here(PieceReader& reader, char* start, Block& block) {
  const std::size_t tail = reader.carried_bytes;
  const FileReads& reads = reader.options.reads;
  const std::ptrdiff_t got =
      reads.read(reads.context, reader.file, {start + tail, reader.options.block_bytes}, reader.error);
  block = {start, tail, got > 0 ? static_cast<std::size_t>(got) : 0, got < 0, {}, false, {}};
}

// The data ended short of a block read ahead: plain reads from there on see what has been
// added since. The tail may lie in a block read ahead: it is kept aside while those are freed,
// so that their memory can serve the room of plain reads when memory is short. Reads at an
// offset may have moved where plain reads go on (os::read_at): the file is set to resume_at
// once the second thread has ended, so that no read moves it after.
bool leave_reading_ahead(PieceReader& reader, std::uint64_t resume_at) {
  char kept_tail[tail_room];
  if (reader.carried_bytes > 0) std::memcpy(kept_tail, reader.carried_tail, reader.carried_bytes);
  reader.carried_tail = kept_tail;
  stop_read_ahead(reader.ahead);
  reader.ahead = nullptr;
  ensure_room(reader);
  place_tail(reader);
  return os::seek(reader.file, resume_at, reader.error);
}

// The next block, the carried tail in front. False when the file could not be set to where
// reading goes on.
bool next_block(PieceReader& reader, Block& block) {
  if (reader.ahead) {
    AheadBlock ahead_block;
    std::uint64_t resume_at = 0;
    const std::span<const char> tail(reader.carried_tail, reader.carried_bytes);
    if (take_block(reader.ahead, tail, ahead_block, resume_at)) {
      reader.error = ahead_block.error;
      block = {ahead_block.start,       tail.size(),       ahead_block.bytes_read,
               ahead_block.read_failed, ahead_block.notes, reader.options.text_stream,
               ahead_block.text};
      return true;
    }
    if (!leave_reading_ahead(reader, resume_at)) return false;
  }
  ensure_room(reader);
  read_here(reader, place_tail(reader), block);
  return true;
}

// The text-stream rules over the bytes just read, in place (unless the thread that read them
// applied them), joined to the blocks before: a CR held back at the end of the block before,
// and not followed by LF, joins the tail in front of them.
void apply_text_rules(PieceReader& reader, Block& block, std::size_t& size, bool& at_end) {
  if (block.bytes_read > 0 && !block.translated) {
    block.text = text::translate_block(block.start + block.tail_bytes, block.bytes_read,
                                       reader.text_state.cr_lf_kept);
    block.bytes_read = block.text.kept;
  }
  text::TextStreamState& state = reader.text_state;
  if (!at_end) {
    if (state.held_cr && block.text.first_byte != '\n') {
      std::memmove(block.start - 1, block.start, block.tail_bytes);
      --block.start;
      block.start[block.tail_bytes++] = '\r';
    }
    state.held_cr = block.text.held_cr;
  }
  size = block.tail_bytes + block.bytes_read;
  if (at_end && text::finish_text(state)) block.start[size++] = '\r';
}

CompletePieces<char> complete_end(const PieceShape& shape, const char* begin, const char* end,
                                  bool cr_lf_kept) {
  if (shape.unit_bytes == 1) return complete_pieces(begin, end, shape.piece_units, cr_lf_kept);
  const auto* units = reinterpret_cast<const char16_t*>(begin);
  const auto* units_end = units + static_cast<std::size_t>(end - begin) / 2;
  const CompletePieces<char16_t> complete =
      complete_pieces(units, units_end, shape.piece_units, false);
  return {reinterpret_cast<const char*>(complete.limit),
          reinterpret_cast<const char*>(complete.line_begin)};
}

// The complete pieces of the carried tail, as a run of their own, without a read: the bytes
// read before the reader began (a byte-order mark's worth) may hold a whole line, which goes
// out before the reader waits for more. False when the tail holds none.
bool hand_out_tail(PieceReader& reader, PieceRun& run) {
  const char* begin = reader.carried_tail;
  const char* end = begin + reader.carried_bytes;
  if (begin == end) return false;
  const CompletePieces<char> complete =
      complete_end(reader.shape, begin, end, reader.options.cr_lf_kept);
  const char* limit = complete.limit;
  if (limit == begin) return false;
  run = {begin, limit, false, begin, begin, {}, begin, begin, 0, reader.tail_offset,
         complete.line_begin < limit ? complete.line_begin : limit};
  reader.tail_offset += static_cast<std::uint64_t>(limit - begin);
  reader.carried_tail = limit;
  reader.carried_bytes = static_cast<std::size_t>(end - limit);
  return true;
}

}  // namespace

std::ptrdiff_t read_first_bytes(os::File* file, std::span<char> bytes, os::Error& error) {
  std::size_t held = 0;
  while (held < bytes.size()) {
    const std::ptrdiff_t got = os::read(file, bytes.subspan(held), error);
    if (got < 0) return -1;
    if (got == 0) break;
    held += static_cast<std::size_t>(got);
  }
  return static_cast<std::ptrdiff_t>(held);
}

void open_reader(PieceReader& reader, os::File* file, std::span<const char> first_bytes,
                 const Options& options, PieceShape shape, BlockStep step) {
  reader.file = file;
  reader.options = options;
  reader.options.block_bytes += reader.options.block_bytes % 2;
  if (reader.options.block_bytes == 0) reader.options.block_bytes = 2;
  reader.options.block_bytes = std::min<std::size_t>(reader.options.block_bytes, max_block_bytes);
  reader.options.cr_lf_kept = options.text_stream && options.cr_lf_kept;
  reader.shape = shape;
  const os::FileFacts facts = os::file_facts(file);
  reader.text_state = {reader.options.cr_lf_kept};
  reader.reads_may_wait = !facts.disk;
  if (worth_reading_ahead(reader)) {
    reader.ahead = start_read_ahead(file, options.reads, os::position(file),
                                    reader.options.block_bytes, tail_room,
                                    options.text_stream, reader.options.cr_lf_kept, step,
                                    reader.options.block_notes);
  }
  if (!reader.ahead) ensure_room(reader);
  // The bytes read before come first, under the same rules as the rest.
  if (first_bytes.size() > sizeof reader.first_bytes) std::abort();
  if (!first_bytes.empty()) std::memcpy(reader.first_bytes, first_bytes.data(), first_bytes.size());
  std::size_t kept = first_bytes.size();
  if (reader.options.text_stream) {
    bool no_cr_before = false;
    kept = text::translate_text(reader.text_state, reader.first_bytes, kept, no_cr_before);
  }
  reader.carried_tail = reader.first_bytes;
  reader.carried_bytes = kept;
  reader.offsets_in_file = facts.regular && (!reader.options.text_stream || reader.options.cr_lf_kept);
  const std::uint64_t at = os::position(file);
  reader.tail_offset = at >= first_bytes.size() ? at - first_bytes.size() : 0;
}

bool can_read_again(const PieceReader& reader) {
  return reader.offsets_in_file;
}

std::ptrdiff_t read_again(PieceReader& reader, std::uint64_t offset, std::span<char> data) {
  const FileReads& reads = reader.options.reads;
  // Plain reads go on from where the file stands; reads ahead keep positions of their own.
  const bool plain_reads = !reader.ahead;
  const std::uint64_t resume_at = plain_reads ? os::position(reader.file) : 0;
  std::size_t held = 0;
  while (held < data.size()) {
    const std::ptrdiff_t got =
        reads.read_at(reads.context, reader.file, offset + held, data.subspan(held), reader.error);
    if (got < 0) return -1;
    if (got == 0) break;
    held += static_cast<std::size_t>(got);
  }
  // Some systems move the file to where a read at an offset ended.
  if (plain_reads && !os::seek(reader.file, resume_at, reader.error)) return -1;
  return static_cast<std::ptrdiff_t>(held);
}

std::span<const char> sample_ahead(os::File* file, std::span<char> sample) {
  if (!os::file_facts(file).regular) return {};
  os::Error ignored;
  const std::uint64_t at = os::position(file);
  const std::ptrdiff_t got = os::read_at(file, at, sample, ignored);
  // Some systems move the file to where a read at an offset ended.
  if (!os::seek(file, at, ignored)) return {};
  return sample.first(got > 0 ? static_cast<std::size_t>(got) : 0);
}

ReadStatus next_pieces(PieceReader& reader, PieceRun& run) {
  if (reader.data_ended) return ReadStatus::end;
  if (reader.reads_may_wait && hand_out_tail(reader, run)) return ReadStatus::pieces;
  Block block;
  if (!next_block(reader, block)) return ReadStatus::failed;
  if (block.read_failed) return ReadStatus::failed;
  std::size_t size = block.tail_bytes + block.bytes_read;
  // The data ends at a read of nothing; a block that the rules left empty is not the end.
  bool at_end = block.bytes_read == 0 && !block.translated;
  if (reader.options.text_stream) apply_text_rules(reader, block, size, at_end);

  const char* end = block.start + size;
  const CompletePieces<char> complete =
      at_end ? CompletePieces<char>{end, end}
             : complete_end(reader.shape, block.start, end, reader.options.cr_lf_kept);
  const char* limit = complete.limit;
  const char* read_from = block.start + block.tail_bytes;
  const StepNotes& notes = block.notes;
  run = {block.start,
         limit,
         at_end,
         read_from,
         read_from + notes.searched_to,
         notes.noted.first(notes.noted_count),
         read_from + notes.counted_from,
         read_from + notes.counted_to,
         notes.counted,
         reader.tail_offset,
         complete.line_begin < limit ? complete.line_begin : limit};
  reader.tail_offset += static_cast<std::uint64_t>(limit - block.start);
  reader.carried_tail = limit;
  reader.carried_bytes = static_cast<std::size_t>(end - limit);
  reader.data_ended = at_end;
  return ReadStatus::pieces;
}

void close_reader(PieceReader& reader) {
  if (reader.ahead) stop_read_ahead(reader.ahead);
  reader.ahead = nullptr;
  if (reader.room != reader.own_room)
    os::free_pages(reader.room, room_bytes(reader.options.block_bytes));
  reader.room = nullptr;
}

}  // namespace reader
