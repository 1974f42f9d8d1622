/*
 * Computes, by simple whole-buffer rules, what linesift should print and which line hitjump should
 * open, as the expected answer tests compare against the programs. Each entry point splits the
 * bytes into lines, after dropping CR before LF when a text stream is modelled. It then decides
 * per line whether the keyword is held and hands lines and flags to select, which applies num. A
 * file starting FF FE is read as little-endian UTF-16 units instead, and the per-line variants
 * first choose an encoding reading for every line. Helpers also model how text streams write line
 * feeds and how a command line is quoted.
 */
#include "model.h"

#include <vector>

#include "text/utf16.h"

namespace model {

// A CR is dropped only when the very next byte is LF, so "a\r\r\n" becomes "a\r\n" and a lone CR
// at the end stays.
std::string through_text_stream(const std::string& data) {
  std::string out;
  for (std::size_t i = 0; i < data.size(); ++i)
    if (!(data[i] == '\r' && i + 1 < data.size() && data[i + 1] == '\n')) out += data[i];
  return out;
}

// Every LF gets a CR in front, even one already after a CR, so "\r\n" becomes "\r\r\n".
std::string written_to_text_stream(std::string_view bytes) {
  std::string out;
  for (const char c : bytes) {
    if (c == '\n') out += '\r';
    out += c;
  }
  return out;
}

// A CR is added only before an LF not already after one. after_cr says whether the previous chunk
// ended in CR, so "\r" then "\n" written apart gets no extra CR.
std::string written_kept_text(std::string_view bytes, bool after_cr) {
  std::string out;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    const bool follows_cr = i > 0 ? bytes[i - 1] == '\r' : after_cr;
    if (bytes[i] == '\n' && !follows_cr) out += '\r';
    out += bytes[i];
  }
  return out;
}

namespace {

// Lines: each up to and including its line feed, the last one possibly without.
template <class Text>
std::vector<Text> lines_of(const Text& units) {
  std::vector<Text> lines;
  for (std::size_t pos = 0; pos < units.size();) {
    // Works for bytes and UTF-16 units alike; text ending in LF makes no empty last line.
    const std::size_t lf = units.find(typename Text::value_type('\n'), pos);
    const std::size_t end = lf == Text::npos ? units.size() : lf + 1;
    lines.push_back(units.substr(pos, end - pos));
    pos = end;
  }
  return lines;
}

// Whether num is empty or a whole number: white space, one sign, digits, white space.
bool is_whole_number(const std::string& num) {
  // Empty means no num was given and counts as valid; select then writes every holding line.
  if (num.empty()) return true;
  const std::size_t first = num.find_first_not_of(" \t\n\v\f\r");
  if (first == std::string::npos) return false;
  const std::size_t last = num.find_last_not_of(" \t\n\v\f\r");
  std::size_t i = first;
  if (num[i] == '+' || num[i] == '-') ++i;
  // A sign with no digits, as in "+", fails here; inner white space, as in "1 2", fails in the
  // digit loop.
  if (i > last) return false;
  for (; i <= last; ++i)
    if (num[i] < '0' || num[i] > '9') return false;
  return true;
}

// num's value: a sign and digits between white space; beyond 18 digits a count no file
// reaches. -1 stands for every negative number.
long long whole_number(const std::string& num) {
  const std::size_t first = num.find_first_not_of(" \t\n\v\f\r");
  const std::size_t last = num.find_last_not_of(" \t\n\v\f\r");
  std::string digits = num.substr(first, last - first + 1);
  const bool negative = digits[0] == '-';
  if (digits[0] == '-' || digits[0] == '+') digits.erase(0, 1);
  // Leading zeros go but one digit always stays: "000" becomes "0" because the erase count is
  // capped at size - 1.
  digits.erase(0, std::min(digits.find_first_not_of('0'), digits.size() - 1));
  // Precondition: is_whole_number accepted num and it is not empty. stoll could throw on nineteen
  // or more digits, while 10^18 stays in range.
  const long long value = digits.size() > 18 ? 1000000000000000000 : std::stoll(digits);
  // "-0" stays 0 and so selects like zero.
  return negative && value > 0 ? -1 : value;
}

// The selection over the lines and whether each holds the keyword, by num as typed (empty
// for none; a whole number otherwise). Sets status.
template <class Text>
Text select(const std::vector<Text>& lines, const std::vector<bool>& holds, const std::string& num,
            int& status) {
  status = 0;
  Text out;
  if (!is_whole_number(num)) {
    status = 2;
    return out;
  }
  if (num.empty()) {
    for (std::size_t i = 0; i < lines.size(); ++i)
      if (holds[i]) out += lines[i];
    return out;
  }
  const long long n = whole_number(num);
  // Zero inverts the match: lines without the keyword are written.
  if (n == 0) {
    for (std::size_t i = 0; i < lines.size(); ++i)
      if (!holds[i]) out += lines[i];
    return out;
  }
  // For n of -1 the loop runs no time, so a negative number ends with status 1 like too few
  // matches.
  long long seen = 0;
  for (std::size_t i = 0; i < lines.size() && n > 0; ++i)
    if (holds[i] && ++seen == n) return lines[i];
  status = 1;
  return out;
}

}  // namespace

namespace {

// The units of a file behind FF FE: an odd last byte is half a unit, no part of them.
std::u16string utf16_units(const std::string& file) {
  std::u16string units;
  // Starts after the FF FE mark; each unit is the low byte, then the high byte.
  for (std::size_t i = 2; i + 1 < file.size(); i += 2) {
    const unsigned char low = static_cast<unsigned char>(file[i]);
    const unsigned char high = static_cast<unsigned char>(file[i + 1]);
    units += static_cast<char16_t>(low | high << 8);
  }
  return units;
}

}  // namespace

// Little-endian again, the inverse of utf16_units for whole units.
std::string utf16_bytes(std::u16string_view units) {
  std::string bytes;
  for (char16_t u : units) {
    bytes += static_cast<char>(u & 0xFF);
    bytes += static_cast<char>(u >> 8);
  }
  return bytes;
}

Answer linesift(const std::string& file, const std::string& keyword, const std::u16string& key16,
                const std::string& num, bool text_stream, const text::CharRule& rule) {
  std::string out;
  int status = 0;
  if (file.size() >= 2 && file[0] == '\xFF' && file[1] == '\xFE') {
    const std::u16string units = utf16_units(file);
    std::vector<std::string> texts;
    std::vector<bool> holds;
    for (std::u16string line : lines_of(units)) {
      // Lines from lines_of are never empty, so line[0] exists. A U+FEFF at the start of any line
      // is dropped before it is matched and written.
      if (line[0] == 0xFEFF) line.erase(0, 1);
      texts.push_back(utf16_bytes(line));
      // Here an empty keyword holds only lines with units left after the mark is dropped, while
      // the byte branch holds every line.
      holds.push_back(key16.empty() ? !line.empty() : line.find(key16) != std::u16string::npos);
    }
    // Half a unit at the end is the last line's last byte, or a line of its own after a line
    // feed; it matches no keyword.
    if (file.size() % 2 == 1) {
      // Example: FF FE 61 00 0A 00 62 gives units "a\n", so 62 becomes a line of its own; without
      // the 0A 00 it would join the line "a".
      if (units.empty() || units.back() == u'\n') {
        texts.emplace_back();
        holds.push_back(false);
      }
      texts.back() += file.back();
    }
    // The mark is written in front of whatever select returns, even when nothing is selected or
    // num is invalid.
    out = "\xFF\xFE" + select(texts, holds, num, status);
  } else {
    const std::string bytes = text_stream ? through_text_stream(file) : file;
    std::vector<std::string> texts;
    std::vector<bool> holds;
    for (const std::string& line : lines_of(bytes)) {
      texts.push_back(line);
      holds.push_back(keyword.empty() ||
                      find_at_boundary(line, keyword, rule) != std::string::npos);
    }
    out = select(texts, holds, num, status);
  }
  return {out, status};
}

std::size_t find_at_boundary(const std::string& text, const std::string& key,
                             const text::CharRule& rule) {
  // Empty text never matches, not even an empty key; otherwise an empty key matches at 0.
  if (text.empty()) return std::string::npos;
  // Only positions where a character starts under rule are tried, so key bytes met inside a
  // double-byte character are passed over.
  for (std::size_t i = 0; i < text.size(); i += text::char_length(text, i, rule))
    if (text.compare(i, key.size(), key) == 0) return i;
  return std::string::npos;
}

std::int64_t hitjump_line(const std::string& file, const std::string& keyword,
                          const std::u16string& key16, const text::CharRule& rule,
                          bool text_stream) {
  // Returns the 1-based number of the first holding line, or 0 when none holds. An empty keyword
  // holds each line that linesift's num-less selection would write.
  std::int64_t line = 0;
  if (file.size() >= 2 && file[0] == '\xFF' && file[1] == '\xFE') {
    const std::u16string units = utf16_units(file);
    for (std::u16string text : lines_of(units)) {
      ++line;
      if (text[0] == 0xFEFF) text.erase(0, 1);
      if (key16.empty() ? !text.empty() : text.find(key16) != std::u16string::npos) return line;
    }
    return 0;
  }
  const std::string bytes = text_stream ? through_text_stream(file) : file;
  for (const std::string& text : lines_of(bytes)) {
    ++line;
    if (find_at_boundary(text, keyword, rule) != std::string::npos)
      return line;
  }
  return 0;
}

namespace {

unsigned char byte_at(const std::string& text, std::size_t i) {
  return static_cast<unsigned char>(text[i]);
}

bool between(unsigned char b, unsigned char low, unsigned char high) {
  return low <= b && b <= high;
}

// Code page 932, a character at a time.
bool valid_cp932(const std::string& line) {
  std::size_t i = 0;
  while (i < line.size()) {
    const unsigned char b = byte_at(line, i);
    // Single bytes are ASCII and the A1–DF range; a lead byte with no byte after it makes the line
    // invalid.
    if (b < 0x80 || between(b, 0xA1, 0xDF)) {
      i += 1;
    } else if ((between(b, 0x81, 0x9F) || between(b, 0xE0, 0xFC)) && i + 1 < line.size() &&
               (between(byte_at(line, i + 1), 0x40, 0x7E) ||
                between(byte_at(line, i + 1), 0x80, 0xFC))) {
      i += 2;
    } else {
      return false;
    }
  }
  return true;
}

// EUC-JP, a character at a time.
bool valid_euc_jp(const std::string& line) {
  std::size_t i = 0;
  auto trail = [&line](std::size_t at, unsigned char low, unsigned char high) {
    return at < line.size() && between(byte_at(line, at), low, high);
  };
  while (i < line.size()) {
    const unsigned char b = byte_at(line, i);
    // Pairs of A1–FE bytes, 8E with one A1–DF byte, and 8F with two A1–FE bytes are accepted;
    // anything else, including a cut-off sequence, fails.
    if (b < 0x80)
      i += 1;
    else if (between(b, 0xA1, 0xFE) && trail(i + 1, 0xA1, 0xFE))
      i += 2;
    else if (b == 0x8E && trail(i + 1, 0xA1, 0xDF))
      i += 2;
    else if (b == 0x8F && trail(i + 1, 0xA1, 0xFE) && trail(i + 2, 0xA1, 0xFE))
      i += 3;
    else
      return false;
  }
  return true;
}

bool holds_in_reading(const std::string& line, const PerLine& per_line, std::size_t reading) {
  // A reading in which the keyword could not be written never holds, even for an empty key.
  if (!per_line.written[reading]) return false;
  const std::string& key = per_line.keys[reading];
  return key.empty() || find_at_boundary(line, key, per_line.rules[reading]) != std::string::npos;
}

}  // namespace

std::vector<std::size_t> readings_of_lines(const std::string& bytes, const PerLine& per_line) {
  std::vector<std::size_t> readings;
  // Without three readings, non-UTF-8 lines take reading 1. With three, a line valid in exactly
  // one of code page 932 and EUC-JP picks 1 or 2. An ambiguous line keeps the previous line's
  // choice, starting from 1.
  std::size_t last_legacy = 1;
  for (const std::string& line : lines_of(bytes)) {
    // With a single reading every line takes reading 0.
    if (per_line.count == 1 || text::reads_as_utf8(line.data(), line.data() + line.size(), false)) {
      readings.push_back(0);
      continue;
    }
    if (per_line.count == 3) {
      const bool cp932 = valid_cp932(line);
      if (cp932 != valid_euc_jp(line)) last_legacy = cp932 ? 1 : 2;
    }
    readings.push_back(per_line.count == 3 ? last_legacy : 1);
  }
  return readings;
}

Answer linesift_per_line(const std::string& file, const PerLine& per_line, const std::string& num,
                         bool text_stream) {
  const std::string bytes = text_stream ? through_text_stream(file) : file;
  const std::vector<std::string> lines = lines_of(bytes);
  // readings_of_lines splits the same bytes the same way, so readings[i] belongs to lines[i].
  const std::vector<std::size_t> readings = readings_of_lines(bytes, per_line);
  std::vector<bool> holds;
  for (std::size_t i = 0; i < lines.size(); ++i)
    holds.push_back(holds_in_reading(lines[i], per_line, readings[i]));
  int status = 0;
  std::string out = select(lines, holds, num, status);
  return {out, status};
}

std::int64_t hitjump_line_per_line(const std::string& file, const PerLine& per_line,
                                   bool text_stream) {
  const std::string bytes = text_stream ? through_text_stream(file) : file;
  const std::vector<std::string> lines = lines_of(bytes);
  const std::vector<std::size_t> readings = readings_of_lines(bytes, per_line);
  for (std::size_t i = 0; i < lines.size(); ++i)
    if (holds_in_reading(lines[i], per_line, readings[i])) return static_cast<std::int64_t>(i) + 1;
  return 0;
}

std::string join_command_line(const std::vector<std::string>& words, const text::LeadBytes& lead) {
  std::string line;
  for (const std::string& word : words) {
    if (!line.empty()) line += ' ';
    // Every word quoted: backslashes are doubled only where a quote follows them.
    line += '"';
    // Counts the backslashes just copied: a quote after n of them gets n+1 more, so a\"b becomes
    // "a\\\"b".
    std::size_t slashes = 0;
    for (std::size_t i = 0; i < word.size();) {
      // Stepping by character copies a trail byte equal to a backslash or quote as part of its
      // character, and that resets the count.
      const std::size_t length = text::char_length(word, i, lead);
      if (length == 1 && word[i] == '\\') {
        ++slashes;
      } else {
        if (length == 1 && word[i] == '"') line.append(slashes + 1, '\\');
        slashes = 0;
      }
      line.append(word, i, length);
      i += length;
    }
    line.append(slashes, '\\');
    line += '"';
  }
  return line;
}

}  // namespace model
