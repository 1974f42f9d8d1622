// The ways the programs' reader takes in a file: on one thread, read ahead on two, from a
// pipe, and through the text-stream rules (on a disk file and on a pipe), at any block size.
#pragma once

#include <cstddef>
#include <span>
#include <string>

#include "model.h"
#include "os/os.h"
#include "reader/piece_reader.h"
#include "text/char_rule.h"

namespace strategies {

struct Strategy {
  const char* name;
  reader::Ahead ahead;
  bool pipe;
  bool text_stream;
  std::size_t block_notes;  // positions a block step may note in one block
};

std::span<const Strategy> all();
// From the smallest block the reader allows to the default one.
std::span<const std::size_t> block_sizes();

reader::Options options_of(const Strategy& strategy, std::size_t block_bytes);

// linesift's output for file as a text stream writes it: byte text with a CR in front of every
// LF; UTF-16 (behind FF FE) as it is.
std::string written_to_text_stream(const std::string& file, const std::string& out);

// The model's answer for what the strategy reads, under the character rule rule;
// through the text-stream rules, the output as a text stream writes it, where linesift writes
// it then.
model::Answer model_linesift(const std::string& file, const std::string& keyword,
                             const std::string& num, const Strategy& strategy,
                             const text::CharRule& rule = {});

// A UTF-8 locale of Japanese: byte text read line by line in UTF-8, code page 932 or EUC-JP;
// and with two readings only, UTF-8 or code page 932 (as a Windows system of code page 932
// reads it, and a Korean or Chinese locale its own code page).
extern const os::FileEncoding japanese_lines;
extern const os::FileEncoding cp932_lines;
// The keyword typed (in UTF-8, or bytes that are none) in each of the first readings of
// japanese_lines (3, or 2 for cp932_lines), as the programs make it: converted where it is
// UTF-8 text (bytes no file here holds where a reading lacks one of its characters), else as
// typed.
model::PerLine japanese_per_line(const std::string& typed, std::size_t readings = 3);
// The model's answers for what the strategy reads under those: byte text line by line,
// UTF-16 (behind FF FE) as ever.
model::Answer model_linesift_japanese(const std::string& file, const std::string& typed,
                                      const std::string& num, const Strategy& strategy,
                                      std::size_t readings = 3);
std::int64_t model_find_line_japanese(const std::string& file, const std::string& typed,
                                      const Strategy& strategy, std::size_t readings = 3);

// linesift's library on file's bytes, read as strategy says; num empty for none. encoding:
// how byte text is read (the test runs in the C locale, whose keywords are UTF-8), such as
// a guess between UTF-8 and a legacy code page; by rule where none is set or guessed.
model::Answer run_linesift(const std::string& file, const std::string& keyword,
                           const std::string& num, const Strategy& strategy,
                           std::size_t block_bytes, const text::CharRule& rule = {},
                           const os::FileEncoding& encoding = {});

// The model's line for what the strategy reads; a UTF-16 file is searched for the keyword
// read as UTF-8, as run_find_line passes it.
std::int64_t model_find_line(const std::string& file, const std::string& keyword,
                             const text::CharRule& rule, const Strategy& strategy);

// hitjump's line search on file's bytes; -1 when it failed.
std::int64_t run_find_line(const std::string& file, const std::string& keyword,
                           const text::CharRule& rule, const Strategy& strategy,
                           std::size_t block_bytes, const os::FileEncoding& encoding = {});

// A file that grows by appended while it is read. Plain reads see it grow right after the
// read that delivered the last byte of before. Reads ahead see it the way two threads may
// when the block after the last byte of before is read first: the first read at or past the
// end of before finds nothing there, and the read of the block that holds that end comes
// later and finds the grown file. Whatever the timing, what is read is the grown file.
struct Growth {
  std::string before;
  std::string appended;
};

model::Answer run_linesift(const Growth& growth, const std::string& keyword,
                           const std::string& num, const Strategy& strategy,
                           std::size_t block_bytes, const text::CharRule& rule = {},
                           const os::FileEncoding& encoding = {});
std::int64_t run_find_line(const Growth& growth, const std::string& keyword,
                           const text::CharRule& rule, const Strategy& strategy,
                           std::size_t block_bytes);

// A file rewritten in place (the same length, other bytes) while it is read: the first time
// that bytes before those read last are read again, they are after's.
struct Rewrite {
  std::string before;
  std::string after;
};

model::Answer run_linesift(const Rewrite& rewrite, const std::string& keyword,
                           const std::string& num, const Strategy& strategy,
                           std::size_t block_bytes);

// A file whose bytes cannot be read a second time: a read of bytes that a read before took
// fails with an input/output error (a disk going bad, a share gone away), or where cut_short,
// finds the file's end (it became shorter meanwhile).
struct ReadAgainFault {
  std::string file;
  bool cut_short;
};

model::Answer run_linesift(const ReadAgainFault& fault, const std::string& keyword,
                           const std::string& num, const Strategy& strategy,
                           std::size_t block_bytes, const os::FileEncoding& encoding);

}  // namespace strategies
