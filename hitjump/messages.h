// hitjump's messages. On Linux they all go to standard error, in the user's language, a file
// that cannot be opened named with the system's reason. The Windows build writes those that
// end a run (the usage, the file, the settings file, the command) to standard output, in the
// fixed texts that its callers parse there (os::messages_on_standard_output).
#pragma once

#include <string>
#include <string_view>

#include "os/os.h"

namespace hitjump {

// Writes a message that ends a run where the system's messages go: standard error, or
// standard output on Windows.
void write_message(std::string_view message);

std::string usage_message();
// The file that cannot be opened. Linux: "hitjump: PATH: REASON", the system's reason;
// Windows: "not found PATH".
std::string cannot_open_message(os::NativeView path, os::Error error);
// "hitjump: cannot read PATH: REASON".
std::string cannot_read_message(os::NativeView path, os::Error error);
// "hitjump: cannot read PLACE: not a regular file", for a settings file.
std::string not_regular_message(os::NativeView place);
// "hitjump: LINESIFT_ENCODING names no encoding known here: VALUE".
std::string unknown_encoding_message(std::string_view value);
std::string no_settings_message();
std::string no_command_message();
std::string command_too_long_message();
std::string cannot_start_message();
// "hitjump: cannot start the command: REASON".
std::string cannot_start_reason_message(os::Error error);
// "hitjump: KEYWORD not found in PATH; opening line 1".
std::string not_found_message(std::string_view keyword, std::string_view path);
// "hitjump: cannot open PATH: REASON", the reason beside Windows' fixed line.
std::string cannot_open_reason_message(os::NativeView path, os::Error error);
// "hitjump: cannot write to standard output: REASON".
std::string cannot_write_message(os::Error error);
// The terminal editor that could not start, was ended by a signal, or exited with a status
// other than 0.
std::string editor_cannot_start_message(const std::string& editor, os::Error error);
std::string editor_ended_by_signal_message(const std::string& editor, int signal);
std::string editor_failed_message(const std::string& editor, int status);
// What is written when memory runs out.
const char* out_of_memory_message();

}  // namespace hitjump
