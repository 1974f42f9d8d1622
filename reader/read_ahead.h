// Reading a regular file ahead of its reader, on a second thread, with the system's "read at
// an offset". Knows nothing of lines or keywords: the thread which read a block applies the
// text-stream rules to it where asked, and runs a step that a caller may hand in, while its
// bytes are in that processor's cache.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "os/os.h"
#include "text/text_stream.h"

namespace reader {

// What a block step noted on a block's own bytes, in offsets from its first byte. Of the
// positions in [0, searched_to) only those in noted need the caller's look (ascending, at most
// the room given); [counted_from, counted_to) holds `counted` of whatever the step counts
// (empty when it counted nothing); and where it looked, its first byte above 0x7F.
struct StepNotes {
  std::span<std::uint32_t> noted;  // room for the offsets, filled from the front
  std::size_t noted_count = 0;
  std::size_t searched_to = 0;
  std::size_t counted_from = 0;
  std::size_t counted_to = 0;
  std::int64_t counted = 0;
};

// Run on each block's bytes by the thread that read them, while they are in its processor's
// cache; notes start empty.
struct BlockStep {
  void (*run)(const void* context, const char* bytes, std::size_t size, StepNotes& notes) = nullptr;
  const void* context = nullptr;
};

// The reads of a file: the system's, or a stand-in (a test's) that changes the file between
// them, as another process may.
struct FileReads {
  std::ptrdiff_t (*read)(void* context, os::File* file, std::span<char> data, os::Error& error);
  std::ptrdiff_t (*read_at)(void* context, os::File* file, std::uint64_t offset,
                            std::span<char> data, os::Error& error);
  void* context = nullptr;
};

// os::read and os::read_at.
FileReads system_reads();

struct ReadAhead;

// Blocks of block_bytes from offset base on, each with room for front_bytes in front of it and
// for block_notes positions noted by step. With text_stream, each block goes through the
// text-stream rules on its own (text::translate_block; none with cr_lf_kept) before the step
// runs on it. nullptr when reading ahead cannot start (no memory,
// no thread, no second File): the caller reads itself.
ReadAhead* start_read_ahead(os::File* file, FileReads reads, std::uint64_t base,
                            std::size_t block_bytes, std::size_t front_bytes, bool text_stream,
                            bool cr_lf_kept, BlockStep step, std::size_t block_notes);

struct AheadBlock {
  char* start;             // the bytes moved in front, then the block's bytes
  std::size_t size;        // both together
  std::size_t bytes_read;  // the block's own bytes (as translated, with text_stream)
  bool read_failed;
  StepNotes notes;         // the step's, on the block's own bytes; valid while it is held
  os::Error error;
  text::TranslatedBlock text;  // with text_stream: how the block joins the ones around it
};

// The next block in order, front (at most front_bytes, possibly inside the block handed out
// before) moved in front of it; never an empty block, unless its read failed. False when the
// data ended before it, as read then: reading ahead is over, and plain reading goes on at
// resume_at, the end of the data handed out, so that what was added since is read then. A
// block that came back short is handed out, and is the last: it is not the end of the data.
bool take_block(ReadAhead* ahead, std::span<const char> front, AheadBlock& block,
                std::uint64_t& resume_at);

// Ends the second thread and frees the blocks; the block handed out last is gone too.
void stop_read_ahead(ReadAhead* ahead);

}  // namespace reader
