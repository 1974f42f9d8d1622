// hitjump PATH#KEYWORD: finds the first line of PATH that holds KEYWORD (line 1 when none
// does) and starts the editor command from hitjump.ini beside the program with the path
// and the line number filled in.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "os/os.h"
#include "reader/piece_reader.h"
#include "text/char_search.h"

namespace hitjump {

enum ExitStatus : int {
  exit_started = 0,       // the command was started
  exit_help = 0,          // --help: the usage and a description were written
  exit_usage = 2,         // not exactly one argument, or no '#' in it
  exit_cannot_open = 3,   // the file at path cannot be opened
  exit_no_settings = 4,   // hitjump.ini cannot be opened or read, or holds no line
  exit_cannot_start = 5,  // the command is too long or could not be started
  exit_io_error = 6,      // the file could not be read to its end, or the echo not written
};

// The settings file's first line is read up to this many bytes.
constexpr std::size_t piece_bytes = 1023;

struct LineSearch {
  std::int64_t line;  // the first line whose text holds the keyword; 0 when none does
  bool failed;        // reading stopped at an error: the line is not known
  os::Error error;
};

// Searches file from where it stands. Lines end at a line feed, whatever their length; a
// line's text ends at its first zero unit. Byte text is searched for keyword, matching only
// at a character start under a double-byte code page; behind FF FE the file is UTF-16LE and
// is searched for wide_keyword, a U+FEFF at a line's start not being text.
LineSearch find_line(os::File* file, std::string_view keyword, std::u16string_view wide_keyword,
                     const text::LeadBytes& lead, const reader::Options& options = {});

int run(int argc, char** argv);

}  // namespace hitjump
