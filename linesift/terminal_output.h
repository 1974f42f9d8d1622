// Output that converts: lines that are not in the character set of the locale (UTF-16LE, a
// code page other than the locale's) are converted to it as they are written, so that they
// read on a terminal and in the text tools a pipe feeds; until the character set of the lines
// is set, and while it is the locale's, bytes go through unchanged.
#pragma once

#include <string>

#include "linesift/output.h"
#include "os/os.h"

namespace linesift {

// A converter kept for the next time the lines are in its character set.
struct KeptConverter {
  std::string codeset;
  os::TextConverter* converter;
};

struct TerminalOutput {
  Sink inner;                              // standard output
  Sink shown{};                            // where converted text goes (terminal_text_sink);
                                           // inner where its write is unset
  os::TextConverter* converter = nullptr;  // the one in use; none: bytes go through unchanged
  KeptConverter kept[4]{};                 // one for each character set the lines were in
  std::size_t kept_count = 0;
  std::string converted{};                 // the bytes of one write, converted; reused
  bool failed = false;                     // a write to inner failed
};

// The sink that writes through terminal, converting once convert_terminal_output_from has
// set the character set. It is standard output where inner is.
Sink terminal_sink(TerminalOutput& terminal);
// The sink of converted text on standard output (os::write_terminal): its bytes on POSIX, the
// console's wide text on Windows.
Sink terminal_text_sink();
// What is written through the sink from now on is converted from codeset (an iconv name,
// such as "UTF-16LE"; empty: the locale's, unchanged). A character that the text before
// left cut short is shown as U+FFFD. False, and the bytes unchanged, where codeset cannot be
// converted to the locale's set. Switching back to a character set used before is cheap.
bool convert_terminal_output_from(TerminalOutput& terminal, const char* codeset);
// The end of the output: a character cut short by the end of the text is shown as U+FFFD
// (or '?'), and the converter is freed. False, with error set, when that write failed; none
// is tried after a write through the sink failed.
bool finish_terminal_output(TerminalOutput& terminal, os::Error& error);

}  // namespace linesift
