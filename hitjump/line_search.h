// The line search: the first line of a file that holds a keyword, counted as an editor counts
// lines.
#pragma once

#include <cstdint>
#include <string_view>

#include "os/os.h"
#include "reader/byte_readings.h"
#include "reader/piece_reader.h"
#include "text/char_rule.h"

namespace hitjump {

struct LineSearch {
  std::int64_t line;  // the first line whose text holds the keyword; 0 when none does
  bool failed;        // reading stopped at an error: the line is not known
  os::Error error;
};

// Searches file from where it stands. Lines end at a line feed, whatever their length. Byte
// text is searched for the keyword of its reading (readings: where the file's bytes decide
// it, they do so here), matching only at a character start where the reading's rule checks
// characters; behind FF FE the file is UTF-16LE and is searched for wide_keyword, a U+FEFF at
// a line's start not being text.
LineSearch find_line(os::File* file, reader::ByteReadings& readings,
                     std::u16string_view wide_keyword, const reader::Options& options = {});

}  // namespace hitjump
