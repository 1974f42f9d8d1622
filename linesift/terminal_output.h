// Output to a terminal: lines that are not in the terminal's character set (UTF-16LE, a code
// page other than the locale's) are converted to it as they are written, so that they read;
// until the character set of the lines is set, bytes go through unchanged.
#pragma once

#include <string>

#include "linesift/output.h"
#include "os/os.h"

namespace linesift {

struct TerminalOutput {
  Sink inner;                              // the terminal
  os::TextConverter* converter = nullptr;  // none: bytes go through unchanged
  std::string converted{};                 // the bytes of one write, converted; reused
  bool failed = false;                     // a write to inner failed
};

// The sink that writes through terminal, converting once convert_terminal_output_from has
// set the character set. It is standard output where inner is.
Sink terminal_sink(TerminalOutput& terminal);
// What is written through the sink from now on is converted from codeset (an iconv name,
// such as "UTF-16LE"); the bytes before went through unchanged (ASCII, which needs no
// conversion). False, and the bytes still unchanged, where codeset cannot be converted to the
// terminal's set.
bool convert_terminal_output_from(TerminalOutput& terminal, const char* codeset);
// The end of the output: a character cut short by the end of the text is shown as U+FFFD
// (or '?'), and the converter is freed. False, with error set, when that write failed; none
// is tried after a write through the sink failed.
bool finish_terminal_output(TerminalOutput& terminal, os::Error& error);

}  // namespace linesift
