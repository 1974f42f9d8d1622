// The sifting of one open file: its encoding (FF FE or not), its lines, and the selection
// over them, written to the output.
#pragma once

#include "linesift/output.h"
#include "linesift/selection.h"
#include "os/os.h"
#include "reader/piece_reader.h"
#include "text/char_rule.h"

namespace linesift {

enum class Outcome { finished, read_failed, file_shrank, write_failed };

// keyword is searched in byte text as main has it, in the system's code page; native_keyword
// is the same argument in the system's own text, for UTF-16 files. Where rule checks
// characters (a multibyte encoding that is not UTF-8) a keyword in byte text matches only
// where it begins a character.
Outcome sift_file(os::File* file, const char* keyword, os::NativeView native_keyword,
                  const text::CharRule& rule, const reader::Options& options, Selection& selection,
                  Output& output, os::Error& error);

}  // namespace linesift
