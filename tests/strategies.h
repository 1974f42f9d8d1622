// The ways the programs' reader takes in a file: on one thread, read ahead on two, from a
// pipe, and through the text-stream rules (on a disk file and on a pipe), at any block size.
#pragma once

#include <cstddef>
#include <span>
#include <string>

#include "model.h"
#include "reader/piece_reader.h"
#include "text/lead_bytes.h"

namespace strategies {

struct Strategy {
  const char* name;
  reader::Ahead ahead;
  bool pipe;
  bool text_stream;
  std::size_t block_looks;  // positions a block step may note in one block
};

std::span<const Strategy> all();
// From the smallest block the reader allows to the default one.
std::span<const std::size_t> block_sizes();

reader::Options options_of(const Strategy& strategy, std::size_t block_bytes);

// The model's answer for what the strategy reads, under a code page with lead's lead bytes.
model::Answer model_linesift(const std::string& file, const std::string& keyword,
                             std::int32_t counter, const Strategy& strategy,
                             const text::LeadBytes& lead = {});

// linesift's library on file's bytes, read as strategy says; num empty for none.
model::Answer run_linesift(const std::string& file, const std::string& keyword,
                           const std::string& num, const Strategy& strategy,
                           std::size_t block_bytes, const text::LeadBytes& lead = {});

// hitjump's line search on file's bytes; -1 when it failed.
std::int64_t run_find_line(const std::string& file, const std::string& keyword,
                           const text::LeadBytes& lead, const Strategy& strategy,
                           std::size_t block_bytes);

}  // namespace strategies
