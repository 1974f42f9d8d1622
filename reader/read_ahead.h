// Reading a regular file ahead of its reader, on a second thread, with the system's "read at
// an offset". Knows nothing of lines or keywords: a caller may hand in a step that the
// thread which read a block runs on it while its bytes are in that processor's cache.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "os/os.h"

namespace reader {

// Run on each block's bytes by the thread that read them; answers the offset of the first
// position that the caller needs to look at (the size of the block when there is none).
struct BlockStep {
  std::size_t (*run)(const void* context, const char* bytes, std::size_t size) = nullptr;
  const void* context = nullptr;
};

struct ReadAhead;

// Blocks of block_bytes from offset base on, each with room for front_bytes in front of it.
// nullptr when reading ahead cannot start (no memory, no thread): the caller reads itself.
ReadAhead* start_read_ahead(os::File* file, std::uint64_t base, std::size_t block_bytes,
                            std::size_t front_bytes, BlockStep step);

struct AheadBlock {
  char* start;             // the bytes moved in front, then the block's bytes
  std::size_t size;        // both together
  std::size_t bytes_read;  // the block's own bytes
  bool read_failed;
  std::size_t first_look;  // step's answer, counted from the block's own bytes
  os::Error error;
};

// The next block in order, front (at most front_bytes, possibly inside the block handed out
// before) moved in front of it. False when the data ended short of a block before it: reading
// ahead is over, and plain reading goes on at resume_at (what was added since is read then).
bool take_block(ReadAhead* ahead, std::span<const char> front, AheadBlock& block,
                std::uint64_t& resume_at);

// Ends the second thread and frees the blocks; the block handed out last is gone too.
void stop_read_ahead(ReadAhead* ahead);

}  // namespace reader
