// Command lines: the template filled in, and the line split into a program and arguments.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "text/char_rule.h"

namespace text {

// Fills the template in: "%s" the path, "%d" the line number, "%%" a '%'; any other '%' stays
// as it is. The template is never a format: every "%s" and "%d" is filled. Returns the
// command, or nullopt when it would exceed limit units. Char is char (bytes) or wchar_t (wide
// text), whose units are counted.
template <class Char>
std::optional<std::basic_string<Char>> expand(std::basic_string_view<Char> pattern,
                                              std::basic_string_view<Char> path, std::int64_t line,
                                              std::size_t limit);

// The longest command line that Windows starts: 32,767 UTF-16 units with its terminating
// zero, so 32,766 without it.
constexpr std::size_t command_limit = 32766;

// The same into a caller's array of command_limit units and a zero: the command,
// zero-terminated there, or nullopt when it would exceed command_limit units.
template <class Char>
std::optional<std::basic_string_view<Char>> expand(std::basic_string_view<Char> pattern,
                                                   std::basic_string_view<Char> path,
                                                   std::int64_t line,
                                                   Char (&command)[command_limit + 1]);

// Splits a command line by the Windows rules: blanks (space, tab, CR, LF) separate arguments,
// double quotes group, 2n backslashes before a quote give n backslashes and a grouping
// quote, 2n+1 give n backslashes and a literal quote, "" inside quotes gives a literal quote.
// No byte after the first of a character of more than one byte under rule (the second of a
// double-byte character, the second and third of an EUC-JP 8F one) is a backslash or a quote.
std::vector<std::string> split_command_line(std::string_view line, const CharRule& rule);

// The template split into words by the rules of split_command_line first, then filled in
// within each word: "%s", "%d" and "%%", found where expand finds them, become the path, the
// line number and a '%' inside the word where they stand, and no byte of the path or the
// number is read by the splitting rules. So the path is part of exactly one word, whatever
// bytes it holds, and the template's quotes and backslashes keep their meaning. A character
// ends before one of them: a lead byte right before one is a character of its own. When the path
// holds no blank, quote or backslash, the words are those that expand's command splits into (unless
// a lone lead byte stands right before a placeholder or at the path's end, which no whole character
// does).
std::vector<std::string> command_words(std::string_view pattern, std::string_view path,
                                       std::int64_t line, const CharRule& rule);

// The path as it is filled into words that a program reads as its arguments: one that begins
// with '-' or '+' gets "./" in front, so that no program takes it for an option or, as vi
// does with "+cmd", for a command; any other path stays as it is.
std::string command_path(std::string_view path);

// The words of a command named in the environment, such as an editor in $EDITOR: the text
// split at blanks (space, tab, CR, LF), with no quoting and no shell. Char is char or wchar_t.
template <class Char>
std::vector<std::basic_string<Char>> blank_separated_words(std::basic_string_view<Char> text);

// The size of the line end that closes line: 2 for a CR LF pair, 1 for an LF alone, 0 when
// it does not end in an LF. Char is char, wchar_t or char16_t.
template <class Char>
std::size_t line_end_size(std::basic_string_view<Char> line);

}  // namespace text
