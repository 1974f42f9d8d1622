// linesift: writes the lines of a file that contain a keyword, only the N-th of them, or
// (N = 0) the lines without it. Byte text is matched byte for byte, under a multibyte
// encoding other than UTF-8 only at character starts; a file that starts with FF FE is read
// as UTF-16LE and answered in UTF-16LE behind FF FE.
#pragma once

#include "linesift/exit_status.h"
#include "linesift/output.h"
#include "os/os.h"
#include "reader/piece_reader.h"
#include "text/char_rule.h"

namespace linesift {

// How byte text is read: the locale's character rule, and the encoding of files, set or
// guessed per file (os::file_encoding; none for the locale's own).
struct TextSettings {
  text::CharRule rule;
  os::FileEncoding encoding{};
};

// The program: arguments as main has them, file read as options say. A keyword in byte text
// is written in the file's encoding, and where that encoding's rule checks characters it
// matches only where it begins a character, counted from the start of its line. The locale
// is the caller's: the one the process runs in.
int run(int argc, char** argv, const reader::Options& options, const TextSettings& settings,
        Sink out, Sink err);
// The same with the system's character rule (taken from the environment first), standard output
// and standard error.
int run(int argc, char** argv);

}  // namespace linesift
