// The legacy reading that lines of a file leave, found by reading those lines again: a run
// searched as one text looks at the legacy reading only where a match needs it, and where the
// file can be read again, the lines that no match needed are read again only once one does.
#pragma once

#include <cstdint>
#include <vector>

#include "reader/byte_readings.h"
#include "reader/piece_reader.h"

namespace reader {

// The legacy reading that the file's lines [from, to) leave a line valid in both legacy
// encodings (or neither), where choice stood at known before them; from and to are line
// starts as run offsets count. The lines are read again into room, a block at a time, room
// grown for a line longer than it. Where they cannot all be read again (a read error, or a
// file cut short meanwhile), the reading that the lines read leave.
std::uint8_t legacy_read_again(PieceReader& input, const ByteReadings& readings,
                               std::uint64_t from, std::uint64_t to, std::uint8_t known,
                               std::vector<char>& room);

}  // namespace reader
