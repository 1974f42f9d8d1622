// The line search in byte text whose lines are each read in their own encoding
// (reader::reads_per_line): a line holds the keyword where it stands in the line at a
// character start of the line's reading.
#pragma once

#include <span>

#include "hitjump/line_search.h"

namespace hitjump {

// Searches file from where it stands, first in front (bytes already read from it).
LineSearch find_line_per_line(os::File* file, std::span<const char> first,
                              const reader::ByteReadings& readings,
                              const reader::Options& options);

}  // namespace hitjump
