// The legacy reading that lines of a file leave, found by reading those lines again: a run
// searched as one text looks at the legacy reading only where a match needs it, and where the
// file can be read again, the lines that no match needed are read again only once one does.
#pragma once

#include <cstdint>
#include <vector>

#include "reader/byte_readings.h"
#include "reader/piece_reader.h"

namespace reader {

enum class ReadAgain {
  whole,      // every line was read again
  failed,     // a read error, in the reader's error
  cut_short,  // the file ends before them: it became shorter meanwhile
};

struct LegacyReadAgain {
  std::uint8_t legacy;  // the reading that the lines read leave
  ReadAgain lines;
};

// The legacy reading that the file's lines [from, to) leave a line valid in both legacy
// encodings (or neither), where choice stood at known before them; from and to are line
// starts as run offsets count. The lines are read again into room, a block at a time, room
// grown for a line longer than it. Where they cannot all be read again, lines says why.
LegacyReadAgain legacy_read_again(PieceReader& input, const ByteReadings& readings,
                                  std::uint64_t from, std::uint64_t to, std::uint8_t known,
                                  std::vector<char>& room);

}  // namespace reader
