#include "text/command_line.h"

#include <algorithm>

namespace text {

template <class Char>
std::optional<std::basic_string<Char>> expand(std::basic_string_view<Char> pattern,
                                              std::basic_string_view<Char> path, std::int64_t line,
                                              std::size_t limit) {
  using View = std::basic_string_view<Char>;
  const std::string digits = std::to_string(line);  // ASCII: the same in every Char
  const std::basic_string<Char> number(digits.begin(), digits.end());
  const Char percent[1] = {Char('%')};
  std::basic_string<Char> command;
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    View part = pattern.substr(i, 1);
    if (pattern[i] == Char('%') && i + 1 < pattern.size()) {
      const Char conversion = pattern[i + 1];
      if (conversion == Char('s')) part = path;
      if (conversion == Char('d')) part = number;
      if (conversion == Char('%')) part = View(percent, 1);
      if (conversion == Char('s') || conversion == Char('d') || conversion == Char('%')) ++i;
    }
    if (part.size() > limit || command.size() > limit - part.size()) return std::nullopt;
    command.append(part);
  }
  return command;
}

template std::optional<std::string> expand(std::string_view, std::string_view, std::int64_t,
                                           std::size_t);
template std::optional<std::wstring> expand(std::wstring_view, std::wstring_view, std::int64_t,
                                            std::size_t);

template <class Char>
std::optional<std::basic_string_view<Char>> expand(std::basic_string_view<Char> pattern,
                                                   std::basic_string_view<Char> path,
                                                   std::int64_t line,
                                                   Char (&command)[command_limit + 1]) {
  const std::optional<std::basic_string<Char>> filled = expand(pattern, path, line, command_limit);
  if (!filled) return std::nullopt;
  std::copy(filled->begin(), filled->end(), command);
  command[filled->size()] = Char(0);
  return std::basic_string_view<Char>(command, filled->size());
}

template std::optional<std::string_view> expand(std::string_view, std::string_view, std::int64_t,
                                                char (&)[command_limit + 1]);
template std::optional<std::wstring_view> expand(std::wstring_view, std::wstring_view, std::int64_t,
                                                 wchar_t (&)[command_limit + 1]);

namespace {

template <class Char>
bool is_blank(Char c) {
  return c == Char(' ') || c == Char('\t') || c == Char('\r') || c == Char('\n');
}

// What command_words fills in: the path and the line number's digits.
struct Fill {
  std::string_view path;
  std::string number;
};

// The length of the placeholder that starts at i, as expand reads it ("%s", "%d" or "%%"), or
// 0. expand reads the template from its start, one byte or placeholder at a time; the splitter
// below reaches the same positions, since a character never takes a '%' that starts a
// placeholder as one of its later bytes, and no other byte it reads in runs is a '%'.
std::size_t placeholder_at(std::string_view line, std::size_t i) {
  if (i + 1 >= line.size() || line[i] != '%') return 0;
  const char conversion = line[i + 1];
  return conversion == 's' || conversion == 'd' || conversion == '%' ? 2 : 0;
}

// The length of the character that starts at i under rule, ended before a placeholder that
// stands inside it when the placeholders are filled in (a lead byte right before one stands
// alone).
std::size_t char_length_before_fill(std::string_view line, std::size_t i, const CharRule& rule,
                                    const Fill* fill) {
  const std::size_t length = char_length(line, i, rule);
  if (fill)
    for (std::size_t j = i + 1; j < i + length; ++j)
      if (placeholder_at(line, j)) return j - i;
  return length;
}

// Splits line by the rules of split_command_line; with fill, each placeholder is replaced by
// its value in the word where it stands, and its bytes are not read by the rules.
std::vector<std::string> split(std::string_view line, const CharRule& rule, const Fill* fill) {
  std::vector<std::string> args;
  std::size_t i = 0;
  for (;;) {
    while (i < line.size() && is_blank(line[i])) ++i;
    if (i == line.size()) return args;
    std::string arg;
    bool quoted = false;
    while (i < line.size() && (quoted || !is_blank(line[i]))) {
      if (fill && placeholder_at(line, i)) {
        const char conversion = line[i + 1];
        if (conversion == 's') arg.append(fill->path);
        if (conversion == 'd') arg.append(fill->number);
        if (conversion == '%') arg += '%';
        i += 2;
        continue;
      }
      // A character of more than one byte stands for itself.
      const std::size_t length = char_length_before_fill(line, i, rule, fill);
      if (length > 1) {
        arg.append(line.substr(i, length));
        i += length;
        continue;
      }
      std::size_t slashes = 0;
      while (i < line.size() && line[i] == '\\') ++slashes, ++i;
      if (i < line.size() && line[i] == '"') {
        arg.append(slashes / 2, '\\');
        if (slashes % 2 == 1) {
          arg += '"';
        } else if (quoted && i + 1 < line.size() && line[i + 1] == '"') {
          arg += '"';
          ++i;
        } else {
          quoted = !quoted;
        }
        ++i;
      } else {
        arg.append(slashes, '\\');
        if (slashes == 0) arg += line[i++];
      }
    }
    args.push_back(std::move(arg));
  }
}

}  // namespace

std::vector<std::string> split_command_line(std::string_view line, const CharRule& rule) {
  return split(line, rule, nullptr);
}

std::vector<std::string> command_words(std::string_view pattern, std::string_view path,
                                       std::int64_t line, const CharRule& rule) {
  const Fill fill{path, std::to_string(line)};
  return split(pattern, rule, &fill);
}

std::string command_path(std::string_view path) {
  if (!path.empty() && (path[0] == '-' || path[0] == '+')) return "./" + std::string(path);
  return std::string(path);
}

template <class Char>
std::vector<std::basic_string<Char>> blank_separated_words(std::basic_string_view<Char> text) {
  std::vector<std::basic_string<Char>> words;
  std::size_t i = 0;
  for (;;) {
    while (i < text.size() && is_blank(text[i])) ++i;
    if (i == text.size()) return words;
    const std::size_t start = i;
    while (i < text.size() && !is_blank(text[i])) ++i;
    words.emplace_back(text.substr(start, i - start));
  }
}

template std::vector<std::string> blank_separated_words(std::string_view);
template std::vector<std::wstring> blank_separated_words(std::wstring_view);

template <class Char>
std::size_t line_end_size(std::basic_string_view<Char> line) {
  if (line.empty() || line.back() != Char('\n')) return 0;
  return line.size() >= 2 && line[line.size() - 2] == Char('\r') ? 2 : 1;
}

template std::size_t line_end_size(std::string_view);
template std::size_t line_end_size(std::wstring_view);
template std::size_t line_end_size(std::u16string_view);

}  // namespace text
