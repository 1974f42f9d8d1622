// The readings of a file of byte text: the encodings its lines may be in, each with the
// keyword written in it and its character rule. One reading where the encoding is set or is
// the locale's alone; else each line is read in UTF-8 where it is valid UTF-8 and otherwise in
// the legacy encoding (the locale's, or in a UTF-8 locale the code page of its language).
// Japanese has two legacy encodings, code page 932 and EUC-JP: a line valid in only one of
// them is read in that one, a line valid in both (or neither) in the one the last such line
// was read in, code page 932 before there is any. A line of ASCII reads the same in all.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "os/os.h"
#include "text/char_rule.h"

namespace reader {

struct ByteReading {
  std::string key;       // the keyword's bytes in this encoding
  bool key_written;      // false where the encoding has no character for one of its own:
                         // it is found nowhere
  text::CharRule rule;   // which positions begin a character
  std::string codeset;   // the encoding as iconv names it, where it is not the locale's
};

// Where there is more than one reading: readings[0] is UTF-8, readings[1] the legacy
// encoding, readings[2] (Japanese) EUC-JP beside code page 932 in readings[1].
constexpr std::size_t utf8_reading = 0;
constexpr std::size_t legacy_reading = 1;
constexpr std::size_t second_legacy_reading = 2;

struct ByteReadings {
  ByteReading readings[3];
  std::size_t count = 1;
};

// Sets up the readings of keyword (in the locale's character set, or bytes that are none,
// which are searched as they are) under encoding, locale_rule being the locale's rule.
void set_up_readings(ByteReadings& readings, os::NativeView keyword,
                     const text::CharRule& locale_rule, const os::FileEncoding& encoding);

inline bool reads_per_line(const ByteReadings& readings) {
  return readings.count > 1;
}

// Which legacy reading the lines so far leave a line valid in both (or neither): the one the
// last line valid in only one of them was read in.
struct LegacyChoice {
  std::uint8_t last = legacy_reading;
};

// The reading of the line [begin, end) (its line feed may be included), in order after the
// lines that choice has seen.
std::size_t reading_of_line(const ByteReadings& readings, LegacyChoice& choice,
                            const char* begin, const char* end);
// The same for a line known not to be UTF-8.
std::size_t legacy_reading_of_line(const ByteReadings& readings, LegacyChoice& choice,
                                   const char* begin, const char* end);

// The legacy reading of [begin, end), a line that is no UTF-8, where it is valid in only one
// of code page 932 and EUC-JP (read in that one whatever came before, and so deciding the
// lines after it): legacy_reading or second_legacy_reading; no_reading where it is valid in
// both or neither. EUC-JP is checked first: a line of code page 932 mostly fails it at its
// first character.
constexpr std::uint8_t no_reading = 0xFF;
std::uint8_t legacy_deciding(const char* begin, const char* end);

// The legacy reading that a line valid in both legacy encodings (or neither) takes after the
// lines [from, line), from and line line starts, where choice stood at known before them: the
// reading of the last of them that is not UTF-8 and valid in only one, found from line back,
// which costs the lines back to it alone.
std::uint8_t legacy_before(const ByteReadings& readings, const char* from, std::uint8_t known,
                           const char* line);

// Lines that are read alike, from a line start: [begin, end) and their reading.
struct Stretch {
  const char* end;  // a line start, or the end of the text searched
  std::size_t reading;
};

// The longest stretch of whole lines from begin, a line start, up to end, a line start or the
// end of the data, that are read in one reading, in order after the lines that choice has
// seen. Lines of ASCII read the same in every reading, and go with in_hand where they come
// first. Only bytes above 0x7F are looked at twice: UTF-8 is checked from the first of them,
// and a line that is not UTF-8 is checked against the legacy encodings.
Stretch next_stretch(const ByteReadings& readings, LegacyChoice& choice, std::size_t in_hand,
                     const char* begin, const char* end);

// Whether the keywords of every reading are the same bytes, found or not the same.
bool same_keys(const ByteReadings& readings);

// The rule a match of the reading's keyword is checked by: nullptr where every match begins a
// character (single bytes or UTF-8; an empty keyword, which begins every line).
inline const text::CharRule* rule_to_check(const ByteReading& reading) {
  return !reading.key.empty() && text::checks_characters(reading.rule) ? &reading.rule : nullptr;
}

// A program's form of the keyword in each reading (Key: with its units and the plan of its
// search): the context of the block step, which runs on another thread.
template <class Key>
struct ReadingKeys {
  Key keys[3];
  std::size_t count = 1;
  bool same_keys = true;          // every reading's keyword is the same bytes
  std::size_t longest_units = 0;  // of the longest keyword
};

// The keywords of the file's readings, each made by key_of(reading, rule_to_check(reading)).
template <class Key, class KeyOf>
ReadingKeys<Key> keys_of_readings(const ByteReadings& readings, KeyOf key_of) {
  ReadingKeys<Key> keys;
  keys.count = readings.count;
  keys.same_keys = same_keys(readings);
  for (std::size_t i = 0; i < readings.count; ++i)
    keys.keys[i] = key_of(readings.readings[i], rule_to_check(readings.readings[i]));
  return keys;
}

// The keyword of every line where there is one reading, or nullptr where lines are read one
// by one.
template <class Key>
const Key* single_key(const ReadingKeys<Key>& keys) {
  return keys.count == 1 ? &keys.keys[0] : nullptr;
}

}  // namespace reader
