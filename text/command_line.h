// Command lines: the template filled in, and the line split into a program and arguments.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "text/lead_bytes.h"

namespace text {

// The expanded command holds at most this many units: bytes, or UTF-16 units for the wide
// command on Windows.
constexpr std::size_t command_limit = 1023;

// Fills the template into command: "%s" the path, "%d" the line number, "%%" a '%'; any
// other '%' stays as it is. The template is never a format: every "%s" and "%d" is filled.
// Returns the command, zero-terminated in command, or nullopt when it would exceed
// command_limit units. Char is char (bytes) or wchar_t (wide text).
template <class Char>
std::optional<std::basic_string_view<Char>> expand(std::basic_string_view<Char> pattern,
                                                   std::basic_string_view<Char> path,
                                                   std::int64_t line,
                                                   Char (&command)[command_limit + 1]);

// Splits a command line by the Windows rules: blanks (space, tab, CR, LF) separate arguments,
// double quotes group, 2n backslashes before a quote give n backslashes and a grouping
// quote, 2n+1 give n backslashes and a literal quote, "" inside quotes gives a literal quote.
// The second byte of a double-byte character is never a backslash or a quote.
std::vector<std::string> split_command_line(std::string_view line, const LeadBytes& lead);

}  // namespace text
