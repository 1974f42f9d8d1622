// The plain reading of the programs' rules, line by line, with no speed tricks: what every read strategy, block size and search kernel must answer.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "text/char_rule.h"
#include "text/lead_bytes.h"

namespace model {

// A text stream's reading: CR LF as LF, a lone CR kept, every other byte (0x1A too) as it is.
std::string through_text_stream(const std::string& bytes);
// A text stream's writing: a CR in front of every LF.
std::string written_to_text_stream(std::string_view bytes);
// The same for text whose CR LF pairs were kept as read: a CR only in front of an LF that does
// not follow one (after_cr: the byte before bytes was a CR).
std::string written_kept_text(std::string_view bytes, bool after_cr);

// UTF-16LE bytes of units.
std::string utf16_bytes(std::u16string_view units);

struct Answer {
  std::string out;
  int status;
};

// linesift on a file's bytes as stored, with num as typed (empty for none, else a whole
// number). A line runs up to and including its line feed, zero bytes and all. key16 is the
// keyword as the UTF-16 path takes it. text_stream: byte text is read through a text stream.
// In byte text the keyword counts only at a character boundary
// of its line, by rule.
Answer linesift(const std::string& file, const std::string& keyword, const std::u16string& key16,
                const std::string& num, bool text_stream, const text::CharRule& rule = {});

// Byte text whose lines are each read in an encoding of their own: UTF-8 where a line is
// valid UTF-8 (reading 0), else the legacy one (reading 1); with two legacy ones (code page 932
// and EUC-JP, reading 2) the one a line is valid in alone, else the one the last such line was
// read in, code page 932 before there is any. keys: the keyword in each reading; written:
// false where the reading cannot write it (a character its encoding lacks), and no line read
// so holds it; rules: each reading's character rule.
struct PerLine {
  std::string keys[3];
  text::CharRule rules[3];
  std::size_t count;
  bool written[3] = {true, true, true};
};

// The reading of each line of bytes, in order.
std::vector<std::size_t> readings_of_lines(const std::string& bytes, const PerLine& per_line);
// linesift and hitjump on byte text read line by line.
Answer linesift_per_line(const std::string& file, const PerLine& per_line, const std::string& num,
                         bool text_stream);
std::int64_t hitjump_line_per_line(const std::string& file, const PerLine& per_line,
                                   bool text_stream);

// The first position at a character boundary where key begins in text, or npos; an empty
// key is found at 0 when text is not empty. Walks boundaries one by one, by rule's lengths.
std::size_t find_at_boundary(const std::string& text, const std::string& key,
                             const text::CharRule& rule);

// hitjump's line: the first line (up to and including a line feed, of any length) that holds
// the keyword, counting from 1; 0 when none does. Byte text: keyword at a character
// boundary. UTF-16LE behind FF FE: key16, a U+FEFF at a line's start dropped.
std::int64_t hitjump_line(const std::string& file, const std::string& keyword,
                          const std::u16string& key16, const text::CharRule& rule,
                          bool text_stream);

// The inverse of text::split_command_line: one command line that splits back into words
// (every word quoted; backslashes doubled only where a quote follows them).
std::string join_command_line(const std::vector<std::string>& words, const text::LeadBytes& lead);

#ifndef _WIN32
// in, text of the character set from, decoded to UTF-8 as the C library decodes it a
// character at a time: at each byte the shortest run of bytes (up to four) that it decodes
// alone as a character, or U+FFFD for the byte and the next one after it; where the rest of
// in begins a character that it cuts short, one U+FFFD for all of it.
std::string decoded_one_by_one(const char* from, std::string_view in);
#endif

}  // namespace model
