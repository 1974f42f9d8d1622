// The piece reader's own guarantees beyond what the read strategies show: a file that grows
// while it is read ahead, and closing while the second thread reads.
#include <gtest/gtest.h>

#include <fstream>
#include <random>
#include <string>

#include "reader/piece_reader.h"
#include "support.h"

namespace {

// The low byte of each draw of a generator seeded with seed, so the same seed always gives the
// same bytes and a failing test repeats exactly.
std::string random_bytes(std::size_t size, unsigned seed) {
  std::mt19937 random(seed);
  std::string bytes(size, '\0');
  for (char& c : bytes) c = static_cast<char>(random() & 0xFF);
  return bytes;
}

// Reads ahead on the second thread always, and takes bytes as stored, not through a text stream,
// so what is read must equal the file byte for byte.
reader::Options ahead_always() {
  reader::Options options;
  options.ahead = reader::Ahead::always;
  options.text_stream = false;
  return options;
}

// The runs handed out, back to back, until the end of the data.
std::string read_rest(reader::PieceReader& input) {
  std::string read;
  reader::PieceRun run;
  for (;;) {
    const reader::ReadStatus status = reader::next_pieces(input, run);
    EXPECT_NE(status, reader::ReadStatus::failed);
    // Anything but pieces ends the read; run.last marks the final run.
    if (status != reader::ReadStatus::pieces) break;
    read.append(run.begin, run.end);
    if (run.last) break;
  }
  return read;
}

TEST(PieceReader, AFileThatGrowsWhileReadAheadIsReadToItsNewEnd) {
  const std::size_t block = reader::default_block_bytes;
  // Neither size is a whole number of blocks, so the file's end falls inside a block both before
  // and after it grows.
  const std::string start = random_bytes(5 * block + 100, 1);
  const std::string added = random_bytes(block + 7, 2);
  const std::string path = support::fixture("growing.bin", start);
  os::Error error;
  os::File* file = os::open_file(path.c_str(), error);
  ASSERT_NE(file, nullptr);
  reader::PieceReader input{};
  reader::open_reader(input, file, {}, ahead_always(), {1, 4095}, {});
  reader::PieceRun run;
  ASSERT_EQ(reader::next_pieces(input, run), reader::ReadStatus::pieces);
  std::string read(run.begin, run.end);
  // The bytes are added only after the first run is handed out, while the reader may already be
  // reading ahead; they must still be read.
  std::ofstream(path, std::ios::binary | std::ios::app) << added;
  read += read_rest(input);
  EXPECT_TRUE(read == start + added) << read.size();
  // The reader is closed before the file it reads.
  reader::close_reader(input);
  os::close(file);
}

TEST(PieceReader, ClosingWhileTheSecondThreadReadsIsSafe) {
  const std::string path =
      support::fixture("closed.bin", random_bytes(8 * reader::default_block_bytes, 3));
  // Twenty rounds give the close more chances to meet the second thread in the middle of a read.
  for (int round = 0; round < 20; ++round) {
    os::Error error;
    os::File* file = os::open_file(path.c_str(), error);
    ASSERT_NE(file, nullptr);
    reader::PieceReader input{};
    reader::open_reader(input, file, {}, ahead_always(), {1, 4095}, {});
    reader::PieceRun run;
    // The close comes right after the first run, with most of the eight blocks still unread.
    EXPECT_EQ(reader::next_pieces(input, run), reader::ReadStatus::pieces);
    reader::close_reader(input);
    os::close(file);
  }
}

}  // namespace
