// The system calls the two programs make, one backend per system (os_posix.cpp,
// os_win32.cpp). Nothing here searches or interprets text; errors are returned, never kept.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "text/lead_bytes.h"

namespace os {

// A failed call's system error number (errno, or GetLastError on Windows); 0 for none.
struct Error {
  unsigned long code = 0;
};

// The system's description of an error.
std::string describe(Error error);
// The error of running out of memory, described by the system.
Error out_of_memory();

// Whether the system's text streams translate (CR LF to LF on input, LF to CR LF on output,
// 0x1A ending a disk file).
extern const bool text_streams_translate;
// The bytes that separate directories in a path.
extern const std::string_view path_separators;

// An input file, opened for reading without denying other processes any access.
struct File;

struct FileFacts {
  bool regular;  // a regular file, which can be read at any offset
  bool disk;     // a file on a disk (not a pipe, a terminal or a device)
  std::uint64_t size;
};

// nullptr when the path cannot be opened or is a directory; error says why.
File* open_file(const char* path, Error& error);
FileFacts file_facts(File* file);
// Reads at most data.size() bytes from where the file stands. Returns the count, 0 at the end
// of the data, -1 on an error. Blocks only until some bytes are there.
std::ptrdiff_t read(File* file, std::span<char> data, Error& error);
// Reads data.size() bytes at offset (fewer only at the end of the data), from any thread;
// the position of read() is not moved. -1 on an error.
std::ptrdiff_t read_at(File* file, std::uint64_t offset, std::span<char> data, Error& error);
// The offset that read() reads next.
std::uint64_t position(File* file);
bool seek(File* file, std::uint64_t offset, Error& error);
void close(File* file);

// Writes all of data to standard output (a text stream until set_stdout_binary).
bool write_stdout(std::string_view data, Error& error);
void set_stdout_binary();
// Much output is coming: where standard output is a pipe that can grow, it is grown, so
// that writer and reader wake each other less often. Failure changes nothing.
void grow_stdout_pipe();
// Writes to standard error; failures there are ignored.
void write_stderr(std::string_view data);

// How many processors this program may run on.
unsigned usable_processors();

// Takes the character set of arguments and keywords from the system; called once, first.
void init_code_page();
// Lead bytes of the system's (ANSI) code page.
text::LeadBytes system_lead_bytes();
// The keyword converted to UTF-16 through the code page linesift uses for UTF-16 files.
// Characters that do not convert become U+FFFD.
std::u16string keyword_to_utf16(const char* keyword);

// The path of the running program, in the system's code page.
std::string executable_path();

// Starts a program that runs on by itself: not waited for, not attached to this program's
// input or output. Windows hands command_line to the system as it stands; elsewhere words
// are the program, looked up on PATH, and its arguments. False when it could not start.
bool start_command(const char* command_line, const std::vector<std::string>& words, Error& error);

void pause_milliseconds(unsigned milliseconds);

}  // namespace os
