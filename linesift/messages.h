// linesift's messages: the usage, the description of --help, and the failures. On Linux they
// all go to standard error, in the user's language, a file that cannot be opened named with
// the system's reason. The Windows build writes the usage and a file that cannot be opened to
// standard output, in the fixed bytes that its callers parse there
// (os::messages_on_standard_output).
#pragma once

#include <string>
#include <string_view>

#include "linesift/output.h"
#include "os/gettext.h"
#include "os/os.h"

namespace linesift {

// The two usage lines: written for a wrong number of arguments, and first by --help.
inline constexpr char usage[] =
    N_("[usage] linesift (keyword) (path)\n"
       "[usage] linesift (keyword) (path) (num)\n");

// What --help writes after the usage lines.
inline constexpr char description[] =
    N_("\n"
       "Writes the lines of a file that contain the keyword: all of them; with num, only\n"
       "the num-th of them; with num 0, the lines without it. num is a whole number (a\n"
       "negative one selects nothing). A path of - reads standard input.\n"
       "A line runs up to and including its line feed, whatever its length; zero bytes\n"
       "are text. Each selected line is written whole. From a pipe the longest line that\n"
       "has to be held stays in memory. Byte text is read line by line: each line in\n"
       "UTF-8 where it is valid UTF-8, else in the legacy encoding (Windows: the ANSI\n"
       "code page; Linux: in a Japanese UTF-8 locale CP932 or EUC-JP, in a Korean or\n"
       "Chinese one the language's code page, in a locale that is not UTF-8 the\n"
       "locale's); LINESIFT_ENCODING names one encoding for every line. The keyword is\n"
       "converted to each and matches at the start of a character. A file that starts\n"
       "with FF FE is read as UTF-16LE. On Linux the lines are written in the locale's\n"
       "encoding (LINESIFT_OUTPUT=bytes: as stored); on Windows as stored into a pipe\n"
       "or a file (UTF-16LE behind FF FE) and as text on a console.\n"
       "\n"
       "Exit status: 0 done (with num: the num-th line was written), 1 fewer than num\n"
       "matching lines, 2 wrong arguments, 3 the file cannot be opened, 4 a read or write\n"
       "error, or no memory for a line. linesift --version prints the version.\n");

// What is written when memory runs out, translated.
inline constexpr char out_of_memory[] = N_("linesift: out of memory\n");

// Of a run's standard output and standard error, the one that takes the usage and a file that
// cannot be opened.
Sink message_sink(Sink out, Sink err);

void write_message(Sink sink, std::string_view message);
// What --help writes: the usage lines and the description, in the user's language.
std::string help_text();
// The usage lines.
void write_usage(Sink sink);
// The usage lines and a line naming a num that is no whole number.
void write_bad_num(Sink sink, std::string_view num);
// "linesift: LINESIFT_ENCODING names no encoding known here: VALUE".
void write_unknown_encoding(Sink sink, std::string_view value);
// A file that cannot be opened, for error. Linux: "linesift: PATH: REASON", the system's
// reason. Windows: "PATH が見つかりません".
void write_cannot_open(Sink sink, const char* path, os::NativeView native_path, os::Error error);
// "linesift: cannot open PATH: REASON", beside Windows' fixed line.
void write_cannot_open_reason(Sink sink, const char* path, os::Error error);
// "linesift takes no options: KEYWORD PATH [N]".
void write_no_options(Sink sink);
// "linesift: cannot read PATH: REASON".
void write_cannot_read(Sink sink, const char* path, os::Error error);
// A line that began before the bytes in memory could not be read again whole.
void write_file_shrank(Sink sink, const char* path);
// A line that began before the bytes in memory was not the same when read again.
void write_file_changed(Sink sink, const char* path);
// "linesift: cannot write to standard output: REASON".
void write_cannot_write(Sink sink, os::Error error);

}  // namespace linesift
