#include "model.h"

#include <vector>

namespace model {

std::string through_text_stream(const std::string& bytes, bool disk) {
  std::string data = bytes;
  if (disk && data.find('\x1A') != std::string::npos) data.resize(data.find('\x1A'));
  std::string out;
  for (std::size_t i = 0; i < data.size(); ++i)
    if (!(data[i] == '\r' && i + 1 < data.size() && data[i + 1] == '\n')) out += data[i];
  return out;
}

std::string written_to_text_stream(std::string_view bytes) {
  std::string out;
  for (const char c : bytes) {
    if (c == '\n') out += '\r';
    out += c;
  }
  return out;
}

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

template <class Text>
std::vector<Text> pieces_of(const Text& units, std::size_t piece_units) {
  std::vector<Text> pieces;
  for (std::size_t pos = 0; pos < units.size();) {
    std::size_t end = std::min(pos + piece_units, units.size());
    const std::size_t lf = units.find(typename Text::value_type('\n'), pos);
    if (lf != Text::npos && lf < end) end = lf + 1;
    pieces.push_back(units.substr(pos, end - pos));
    pos = end;
  }
  return pieces;
}

// The selection over the pieces' texts and whether each holds the keyword.
template <class Text>
Text select(const std::vector<Text>& texts, const std::vector<bool>& holds, std::int32_t& counter) {
  const bool inverted = counter == 0;
  Text out;
  for (std::size_t i = 0; i < texts.size(); ++i) {
    if (inverted) {
      if (!holds[i]) out += texts[i];
    } else if (holds[i] && counter > 0) {
      if (--counter == 0) return out + texts[i];
      if (counter == 2147483646) out += texts[i], counter = 2147483647;
    }
  }
  return out;
}

}  // namespace

namespace {

// The units of a file behind FF FE: an odd last byte is a unit with a high byte of 0.
std::u16string utf16_units(const std::string& file) {
  std::u16string units;
  for (std::size_t i = 2; i < file.size(); i += 2) {
    const unsigned char low = static_cast<unsigned char>(file[i]);
    const unsigned char high = i + 1 < file.size() ? static_cast<unsigned char>(file[i + 1]) : 0;
    units += static_cast<char16_t>(low | high << 8);
  }
  return units;
}

}  // namespace

std::string utf16_bytes(std::u16string_view units) {
  std::string bytes;
  for (char16_t u : units) {
    bytes += static_cast<char>(u & 0xFF);
    bytes += static_cast<char>(u >> 8);
  }
  return bytes;
}

Answer linesift(const std::string& file, const std::string& keyword, const std::u16string& key16,
                std::int32_t counter, bool text_stream, bool disk, const text::LeadBytes& lead) {
  std::string out;
  if (file.size() >= 2 && file[0] == '\xFF' && file[1] == '\xFE') {
    const std::u16string units = utf16_units(file);
    std::vector<std::u16string> texts;
    std::vector<bool> holds;
    for (std::u16string piece : pieces_of(units, 2047)) {
      if (piece[0] == 0xFEFF) piece.erase(0, 1);
      const std::u16string text = piece.substr(0, piece.find(u'\0'));
      texts.push_back(text);
      holds.push_back(key16.empty() ? !text.empty() : text.find(key16) != std::u16string::npos);
    }
    out = "\xFF\xFE" + utf16_bytes(select(texts, holds, counter));
  } else {
    const std::string bytes = text_stream ? through_text_stream(file, disk) : file;
    std::vector<std::string> texts;
    std::vector<bool> holds;
    for (const std::string& piece : pieces_of(bytes, 4095)) {
      texts.push_back(piece.substr(0, piece.find('\0')));
      holds.push_back(keyword.empty() ||
                      find_at_boundary(texts.back(), keyword, lead) != std::string::npos);
    }
    out = select(texts, holds, counter);
  }
  return {out, counter == 0 || counter == 2147483647 ? 0 : 1};
}

std::size_t find_at_boundary(const std::string& text, const std::string& key,
                             const text::LeadBytes& lead) {
  if (text.empty()) return std::string::npos;
  for (std::size_t i = 0; i < text.size();) {
    if (text.compare(i, key.size(), key) == 0) return i;
    i += lead.lead[static_cast<unsigned char>(text[i])] && i + 1 < text.size() ? 2 : 1;
  }
  return std::string::npos;
}

std::int64_t hitjump_line(const std::string& file, const std::string& keyword,
                          const std::u16string& key16, const text::LeadBytes& lead,
                          bool text_stream, bool disk) {
  std::int64_t line = 0;
  if (file.size() >= 2 && file[0] == '\xFF' && file[1] == '\xFE') {
    const std::u16string units = utf16_units(file);
    for (std::u16string text : pieces_of(units, units.size() + 1)) {
      ++line;
      if (text[0] == 0xFEFF) text.erase(0, 1);
      text = text.substr(0, text.find(u'\0'));
      if (key16.empty() ? !text.empty() : text.find(key16) != std::u16string::npos) return line;
    }
    return 0;
  }
  const std::string bytes = text_stream ? through_text_stream(file, disk) : file;
  for (const std::string& text : pieces_of(bytes, bytes.size() + 1)) {
    ++line;
    if (find_at_boundary(text.substr(0, text.find('\0')), keyword, lead) != std::string::npos)
      return line;
  }
  return 0;
}

std::string join_command_line(const std::vector<std::string>& words, const text::LeadBytes& lead) {
  std::string line;
  for (const std::string& word : words) {
    if (!line.empty()) line += ' ';
    // Every word quoted: backslashes are doubled only where a quote follows them.
    line += '"';
    std::size_t slashes = 0;
    for (std::size_t i = 0; i < word.size();) {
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
