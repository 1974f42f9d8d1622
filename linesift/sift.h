// The sifting of one open file: its encoding (FF FE or not), its lines, and the selection
// over them, written to the output.
#pragma once

#include "linesift/output.h"
#include "linesift/selection.h"
#include "os/os.h"
#include "reader/byte_readings.h"
#include "reader/piece_reader.h"

namespace linesift {

enum class Outcome { finished, read_failed, file_shrank, file_changed, write_failed };

// Byte text is searched for the keyword of its reading (readings: where the file's bytes
// decide it, they do so here), matching only where it begins a character where the reading's
// rule checks characters; native_keyword is the keyword in the system's own text, for UTF-16
// files.
Outcome sift_file(os::File* file, reader::ByteReadings& readings, os::NativeView native_keyword,
                  const reader::Options& options, Selection& selection, Output& output,
                  os::Error& error);

}  // namespace linesift
