#include "reader/piece_reader.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

#include "reader/pieces.h"

namespace reader {

namespace {

// After a block, room for the byte or two a reader adds at the end of the data.
constexpr std::size_t block_slack = 64;
// The largest block: a block step notes positions in 32 bits.
constexpr std::size_t max_block_bytes = std::size_t{1} << 30;
// The block of the last try when memory is short.
constexpr std::size_t small_block_bytes = 16 * 1024;

char* allocate_room(std::size_t block_bytes) {
  // Blocks are read to a page boundary: tail_room is a multiple of a page.
  return static_cast<char*>(::operator new[](tail_room + block_bytes + block_slack,
                                             std::align_val_t(4096), std::nothrow));
}

void free_room(char* room) {
  if (room) ::operator delete[](room, std::align_val_t(4096));
}

// The room for blocks read on this thread, made at the first need. With little memory the
// blocks become smaller rather than fail.
bool ensure_room(PieceReader& reader) {
  if (reader.room) return true;
  reader.room = allocate_room(reader.options.block_bytes);
  if (!reader.room && reader.options.block_bytes > small_block_bytes) {
    reader.options.block_bytes = small_block_bytes;
    reader.room = allocate_room(reader.options.block_bytes);
  }
  if (!reader.room) reader.error = os::out_of_memory();
  return reader.room != nullptr;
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
  block = {start, tail, got > 0 ? static_cast<std::size_t>(got) : 0, got < 0, {}};
}

// The data ended short of a block read ahead: plain reads from there on see what has been
// added since. The tail may lie in a block read ahead: it is moved before those are freed.
// Reads at an offset may have moved where plain reads go on (os::read_at): the file is set to
// resume_at once the second thread has ended, so that no read moves it after.
bool leave_reading_ahead(PieceReader& reader, std::uint64_t resume_at) {
  if (!ensure_room(reader)) return false;
  place_tail(reader);
  stop_read_ahead(reader.ahead);
  reader.ahead = nullptr;
  return os::seek(reader.file, resume_at, reader.error);
}

// The next block, the carried tail in front. False when there was no memory for it or the
// file could not be set to where reading goes on.
bool next_block(PieceReader& reader, Block& block) {
  if (reader.ahead) {
    AheadBlock ahead_block;
    std::uint64_t resume_at = 0;
    const std::span<const char> tail(reader.carried_tail, reader.carried_bytes);
    if (take_block(reader.ahead, tail, ahead_block, resume_at)) {
      reader.error = ahead_block.error;
      block = {ahead_block.start, tail.size(), ahead_block.bytes_read, ahead_block.read_failed,
               ahead_block.notes};
      return true;
    }
    if (!leave_reading_ahead(reader, resume_at)) return false;
  }
  if (!ensure_room(reader)) return false;
  read_here(reader, place_tail(reader), block);
  return true;
}

// The text-stream rules over the bytes just read, in place. A CR held back at the end of
// the block before, and not followed by LF, joins the tail in front of them.
void apply_text_rules(PieceReader& reader, Block& block, std::size_t& size, bool& at_end) {
  bool cr_in_front = false;
  const std::size_t kept = text::translate_text(reader.text_state, block.start + block.tail_bytes,
                                                block.bytes_read, cr_in_front);
  if (cr_in_front) {
    std::memmove(block.start - 1, block.start, block.tail_bytes);
    --block.start;
    block.start[block.tail_bytes++] = '\r';
  }
  size = block.tail_bytes + kept;
  at_end = at_end || reader.text_state.ended;
  if (at_end && text::finish_text(reader.text_state)) block.start[size++] = '\r';
}

const char* complete_end(const PieceShape& shape, const char* begin, const char* end) {
  if (shape.unit_bytes == 1) return complete_pieces_end(begin, end, shape.piece_units);
  const auto* units = reinterpret_cast<const char16_t*>(begin);
  const auto* units_end = units + static_cast<std::size_t>(end - begin) / 2;
  return reinterpret_cast<const char*>(complete_pieces_end(units, units_end, shape.piece_units));
}

}  // namespace

bool open_reader(PieceReader& reader, os::File* file, std::span<const char> first_bytes,
                 const Options& options, PieceShape shape, BlockStep step) {
  reader.file = file;
  reader.options = options;
  reader.options.block_bytes += reader.options.block_bytes % 2;
  if (reader.options.block_bytes == 0) reader.options.block_bytes = 2;
  reader.options.block_bytes = std::min<std::size_t>(reader.options.block_bytes, max_block_bytes);
  reader.shape = shape;
  const os::FileFacts facts = os::file_facts(file);
  reader.text_state = {facts.disk};
  reader.reads_may_wait = !facts.disk;
  if (worth_reading_ahead(reader)) {
    const BlockStep ahead_step = options.text_stream ? BlockStep{} : step;
    reader.ahead = start_read_ahead(file, options.reads, os::position(file),
                                    reader.options.block_bytes, tail_room, ahead_step,
                                    reader.options.block_looks);
  }
  if (!reader.ahead && !ensure_room(reader)) return false;
  // The bytes read before come first, under the same rules as the rest.
  if (first_bytes.size() > sizeof reader.first_bytes) std::abort();
  if (!first_bytes.empty()) std::memcpy(reader.first_bytes, first_bytes.data(), first_bytes.size());
  std::size_t kept = first_bytes.size();
  if (reader.options.text_stream) {
    bool no_cr_before = false;
    kept = text::translate_text(reader.text_state, reader.first_bytes, kept, no_cr_before);
    reader.data_ends_after_tail = reader.text_state.ended;
  }
  reader.carried_tail = reader.first_bytes;
  reader.carried_bytes = kept;
  return true;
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
  Block block;
  if (reader.data_ends_after_tail) {
    // A 0x1A among the first bytes: nothing more is read.
    if (!ensure_room(reader)) return ReadStatus::failed;
    block = {place_tail(reader), reader.carried_bytes, 0, false, {}};
  } else if (!next_block(reader, block)) {
    return ReadStatus::failed;
  }
  if (block.read_failed) return ReadStatus::failed;
  std::size_t size = block.tail_bytes + block.bytes_read;
  bool at_end = block.bytes_read == 0;
  if (reader.options.text_stream) apply_text_rules(reader, block, size, at_end);
  if (at_end && size % reader.shape.unit_bytes != 0) block.start[size++] = 0;  // high byte 0

  const char* end = block.start + size;
  const char* limit = at_end ? end : complete_end(reader.shape, block.start, end);
  const char* read_from = block.start + block.tail_bytes;
  const StepNotes& notes = block.notes;
  run = {block.start,
         limit,
         at_end,
         read_from,
         read_from + notes.looked_to,
         notes.looks.first(notes.look_count),
         read_from + notes.counted_from,
         read_from + notes.counted_to,
         notes.counted};
  reader.carried_tail = limit;
  reader.carried_bytes = static_cast<std::size_t>(end - limit);
  reader.data_ended = at_end;
  return ReadStatus::pieces;
}

void close_reader(PieceReader& reader) {
  if (reader.ahead) stop_read_ahead(reader.ahead);
  reader.ahead = nullptr;
  free_room(reader.room);
  reader.room = nullptr;
}

}  // namespace reader
