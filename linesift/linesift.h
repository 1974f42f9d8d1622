// linesift: writes the lines of a file that contain a keyword, only the N-th of them, or
// (N = 0) the lines without it. Byte text is matched byte for byte, under a double-byte code
// page only at character starts; a file that starts with FF FE is read as UTF-16LE and
// answered in UTF-16LE behind FF FE.
#pragma once

#include <cstdint>
#include <string_view>

#include "os/os.h"
#include "reader/piece_reader.h"
#include "text/lead_bytes.h"

namespace linesift {

enum ExitStatus : int {
  exit_ok = 0,           // finished; in counting mode the N-th match was written
  exit_too_few = 1,      // counting mode ended without an N-th match (or N was negative)
  exit_usage = 2,        // wrong number of arguments
  exit_cannot_open = 3,  // the file cannot be opened
  exit_io_error = 4,     // reading the file or writing standard output failed
};

// The two usage lines: written for a wrong number of arguments, and first by --help.
inline constexpr std::string_view usage =
    "[usage] linesift (keyword) (path)\n"
    "[usage] linesift (keyword) (path) (num)\n";

// What --help writes after the usage lines.
inline constexpr std::string_view description =
    "\n"
    "Writes the lines of a file that contain the keyword: all of them; with num, only\n"
    "the num-th of them; with num 0, the lines without it. A path of - reads standard\n"
    "input. Byte text is matched byte for byte; under a double-byte code page only at\n"
    "the start of a character. A file that starts with FF FE is read as UTF-16LE and\n"
    "answered in UTF-16LE behind FF FE.\n"
    "\n"
    "Exit status: 0 done (with num: the num-th line was written), 1 fewer than num\n"
    "matching lines, 2 wrong arguments, 3 the file cannot be opened, 4 a read or write\n"
    "error. linesift --version prints the version.\n";

// The selection counter's value when no num is given: every match is written.
constexpr std::int32_t unbounded = 2147483647;

// num as text to the counter: leading white space, one sign, digits up to the first other
// character, wrapping in 32 bits. "abc" gives 0, "3x" 3, "4294967297" 1.
std::int32_t parse_num(std::string_view text);

struct Selection {
  std::int32_t counter;
  bool inverted;  // num was 0: write the lines without the keyword
};

Selection make_selection(std::int32_t counter);

enum class Step { skip, write, write_and_stop };

// The decision for one line. A negative counter is never decremented, so it cannot wrap.
Step select_line(Selection& selection, bool contains);

ExitStatus status_of(const Selection& selection);

// Where the program's output or its error messages go.
struct Sink {
  // Writes all of bytes; false, with error set, when that failed.
  bool (*write)(void* context, std::string_view bytes, os::Error& error);
  void* context;
  // Standard output itself: switched to binary for UTF-16 and grown for much output.
  bool is_standard_output;
  // A text stream, which writes LF as CR LF (Windows): byte text is written to it as binary,
  // the CRs put in by the program.
  bool text_stream = false;
};

Sink standard_output();
Sink standard_error();

// The program: arguments as main has them, file read as options say. Under a double-byte code
// page (lead says which bytes lead a character) a keyword in byte text matches only where it
// begins a character, counted from the start of its piece. The locale is the caller's: the
// one the process runs in.
int run(int argc, char** argv, const reader::Options& options, const text::LeadBytes& lead,
        Sink out, Sink err);
// The same with the system's code page (taken from the environment first), standard output
// and standard error.
int run(int argc, char** argv);

}  // namespace linesift
