// The line reader both programs use: it reads a file in blocks, hands out the complete lines
// of each block in place, and carries the unfinished line at a block's end in front of the
// next block. A line longer than a piece (piece_units) is handed out a piece at a time, over
// several runs: the carried tail stays shorter than a piece whatever the length of a line, and
// the program follows a line from one run into the next. The reader owns the blocks, the
// carried tail, the text-stream rules and the end of the data.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "os/os.h"
#include "reader/read_ahead.h"
#include "text/text_stream.h"

namespace reader {

constexpr std::size_t default_block_bytes = 256 * 1024;
// Room in front of a block for the carried tail: an unfinished piece is shorter than the
// longest piece (at most 4095 bytes), and a CR held by the text-stream rules may join it.
constexpr std::size_t tail_room = 8192;
// After a block, room for the byte or two a reader adds at the end of the data.
constexpr std::size_t block_slack = 64;
// The block of the reader's own room, the last resort when the system has no memory left.
constexpr std::size_t own_block_bytes = 4096;
// Positions that a block step may note in one block: one for each KiB. Where matches come
// thicker, the caller, which touches most lines then anyway, searches the rest itself.
constexpr std::size_t default_block_notes = default_block_bytes / 1024;

// U+FEFF at a UTF-16 line's start is not part of its text.
constexpr char16_t byte_order_mark = 0xFEFF;

enum class Ahead {
  never,          // one thread reads as the caller asks
  when_worth_it,  // a regular file with at least ahead_min_bytes left, two processors usable
  always,         // any regular file
};

struct Options {
  std::size_t block_bytes = default_block_bytes;  // bytes read at a time, rounded up to even
  Ahead ahead = Ahead::when_worth_it;
  std::uint64_t ahead_min_bytes = 4 * default_block_bytes;
  bool text_stream = os::text_streams_translate;  // apply the text-stream rules to the bytes
  // With text_stream (and only with it): CR LF stays as read. For a caller whose answer the
  // CR LF rule cannot change: it saves a pass over every byte.
  bool cr_lf_kept = false;
  std::size_t block_notes = default_block_notes;  // positions a block step may note in a block
  FileReads reads = system_reads();
};

// What the reader was asked to read: the units, and the pieces that a long line is handed out
// in.
struct PieceShape {
  std::size_t unit_bytes;   // 1 for byte text, 2 for UTF-16
  std::size_t piece_units;  // the longest piece: a run ends at a line end or at a piece's end
};

enum class ReadStatus { pieces, end, failed };

// A run of complete pieces, in place: [begin, end) in bytes, begin at a piece start and (for
// UTF-16) at an even address. It ends at a line end or, inside a long line, at a piece's end;
// the next run goes on from there. At the last run, end is the end of the data: after an odd
// last byte of UTF-16, half a unit, which is no part of the run's units. offset is where begin
// stands in the file, where the file can be read again (can_read_again). open_line is where
// the line that the run ends inside of begins (begin itself where the run holds no line feed),
// or end where the run ends at a line end.
// What the block step noted on the bytes just read, which follow the carried tail: of the
// positions in [searched_begin, searched_end), only searched_begin + noted[i] need a look, and
// [counted_begin, counted_end) holds `counted` of what the step counts. Both ranges are empty
// where no step ran; they may reach past end, into the unfinished piece.
struct PieceRun {
  const char* begin;
  const char* end;
  bool last;
  const char* searched_begin;
  const char* searched_end;
  std::span<const std::uint32_t> noted;
  const char* counted_begin;
  const char* counted_end;
  std::int64_t counted;
  std::uint64_t offset;
  const char* open_line;
};

struct PieceReader {
  os::File* file;
  Options options;
  PieceShape shape;
  char* room = nullptr;  // blocks read on the caller's thread: from the system, or own_room
  alignas(16) char own_room[tail_room + own_block_bytes + block_slack];
  ReadAhead* ahead = nullptr;
  text::TextStreamState text_state{};
  const char* carried_tail = nullptr;  // the unfinished piece of the block before
  std::size_t carried_bytes = 0;
  char first_bytes[8];                // bytes the caller read before the reader began
  bool data_ended = false;            // the last run was handed out
  bool reads_may_wait = false;        // a pipe, a terminal or a device: data comes when it comes
  bool offsets_in_file = false;       // what is handed out stands in the file as handed out
  std::uint64_t tail_offset = 0;      // where the carried tail stands in the file
  os::Error error{};
};

// Reads bytes.size() bytes from where file stands, looping so that a pipe that delivers them
// one by one is read the same as a file (such as the two bytes of a byte-order mark, before the
// reader begins). Returns the count, fewer only at the end of the data, or -1 on a read error.
std::ptrdiff_t read_first_bytes(os::File* file, std::span<char> bytes, os::Error& error);
// Sets reader up to read file from where it stands, first_bytes (already read from the
// file, at most a few bytes) in front. step, if given, is run on every block that is read
// ahead, after the text-stream rules where they apply. With little memory the blocks become
// smaller, down to a page in the reader's own room.
void open_reader(PieceReader& reader, os::File* file, std::span<const char> first_bytes,
                 const Options& options, PieceShape shape, BlockStep step);
// The bytes from where file stands on, as many as fit in sample, without moving it: where the
// file can be read at an offset (none elsewhere, and none on an error, which the reads that
// follow report).
std::span<const char> sample_ahead(os::File* file, std::span<char> sample);
// The next run of complete pieces. The run stays valid until the next call or close_reader.
// Complete pieces among the bytes read before are handed out before the reader waits for more.
ReadStatus next_pieces(PieceReader& reader, PieceRun& run);
// Whether bytes handed out before can be read again from the file: a regular file whose bytes
// are handed out as they stand in it (no CR LF pair made one).
bool can_read_again(const PieceReader& reader);
// Reads data.size() bytes at offset, as run offsets count, without moving where the reader
// goes on. Returns the count, fewer only where the file has become shorter, or -1 on an error.
std::ptrdiff_t read_again(PieceReader& reader, std::uint64_t offset, std::span<char> data);
void close_reader(PieceReader& reader);

}  // namespace reader
