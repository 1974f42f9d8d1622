#include "hitjump/command_template.h"

#include <algorithm>
#include <cstdint>
#include <span>
#include <string_view>

#include "text/command_line.h"
#include "text/text_stream.h"

namespace hitjump {

namespace {

constexpr std::string_view utf8_mark = "\xEF\xBB\xBF";
constexpr std::string_view utf16_mark = "\xFF\xFE";

// Whether data, from the file's start, holds the whole first line: its line feed (a unit of
// its own behind FF FE). The bytes before from were looked at already, and hold none.
bool holds_first_line(std::string_view data, std::size_t from) {
  if (data.starts_with(utf16_mark)) {
    from = std::max(from, utf16_mark.size());
    from += (from - utf16_mark.size()) % 2;  // a unit's start
    for (std::size_t i = from; i + 1 < data.size(); i += 2)
      if (data[i] == '\n' && data[i + 1] == '\0') return true;
    return false;
  }
  return data.substr(from).find('\n') != std::string_view::npos;
}

// The first line of UTF-16LE text (its bytes after FF FE), up to and including its first LF.
FirstLine utf16_first_line(std::string_view bytes, CommandTemplate& command) {
  std::u16string units;
  for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
    const auto unit = static_cast<char16_t>(static_cast<std::uint8_t>(bytes[i]) |
                                            static_cast<std::uint8_t>(bytes[i + 1]) << 8);
    units += unit;
    if (unit == u'\n') break;
  }
  if (units.empty()) return FirstLine::no_byte;
  std::u16string_view line = units;
  line = line.substr(0, line.find(u'\0'));
  const std::size_t end = text::line_end_size(line);
  command.text = os::from_utf16(line.substr(0, line.size() - end));
  // The CR of a CR LF goes where a text stream would drop it.
  const char* line_end = end == 0 ? "" : end == 1 || os::text_streams_translate ? "\n" : "\r\n";
  command.line_end = os::to_native(line_end);
  return FirstLine::read;
}

}  // namespace

FirstLine read_first_line(os::File* file, CommandTemplate& command, std::size_t max_units,
                          os::Error& error) {
  // Every native unit comes from at most 4 bytes (a UTF-8 character that the locale lacks
  // becomes one byte; UTF-16 takes 2 a unit): a line longer than this, after a byte-order mark
  // and with its CR LF, holds more than max_units.
  const std::size_t most_bytes = max_units <= (SIZE_MAX - 8) / 4 ? 4 * max_units + 8 : SIZE_MAX;
  // Read on until the first line is whole, whatever its length up to there: the rest of the
  // file does not count.
  std::string data;
  constexpr std::size_t chunk = 64 * 1024;
  for (;;) {
    if (data.size() > most_bytes) return FirstLine::too_long;
    const std::size_t had = data.size();
    data.resize(had + chunk);
    const std::ptrdiff_t got = os::read(file, std::span<char>(data.data() + had, chunk), error);
    if (got < 0) return FirstLine::read_failed;
    data.resize(had + static_cast<std::size_t>(got));
    // A unit of UTF-16 may stand across two reads: its first byte is looked at again.
    if (got == 0 || holds_first_line(data, had > 0 ? had - 1 : 0)) break;
  }

  std::string_view bytes = data;
  if (bytes.starts_with(utf16_mark))
    return utf16_first_line(bytes.substr(utf16_mark.size()), command);
  const bool utf8 = bytes.starts_with(utf8_mark);
  if (utf8) bytes.remove_prefix(utf8_mark.size());
  std::string translated(bytes);
  if (os::text_streams_translate) {
    text::TextStreamState state;
    bool cr_before = false;  // the CR held by a call before: none, this is the only one
    translated.resize(text::translate_text(state, translated.data(), translated.size(), cr_before));
    if (text::finish_text(state)) translated += '\r';
  }
  std::string_view line = translated;
  if (const std::size_t lf = line.find('\n'); lf != std::string_view::npos)
    line = line.substr(0, lf + 1);
  if (line.empty()) return FirstLine::no_byte;
  // A command line holds no zero byte: the template ends at one.
  line = line.substr(0, line.find('\0'));
  const std::size_t end = text::line_end_size(line);
  const std::string_view body = line.substr(0, line.size() - end);
  command.text = utf8 ? os::from_utf8(body) : os::to_native(body);
  command.line_end = os::to_native(line.substr(line.size() - end));
  return FirstLine::read;
}

}  // namespace hitjump
