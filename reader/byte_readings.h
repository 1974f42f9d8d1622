// The readings of a file of byte text: the encodings its bytes may be in, each with the
// keyword written in it and its character rule, and the one that the file's bytes decided.
// Known from the start where the encoding is set or is the locale's; in a UTF-8 locale whose
// language has a legacy code page, UTF-8 or that code page, as the first run of the file that
// holds a byte above 0x7F reads. ASCII text before that byte reads the same either way.
#pragma once

#include <atomic>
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

struct ByteReadings {
  ByteReading readings[2];
  std::size_t count = 1;
  // The index of the reading decided, plus one; 0 while undecided. Written once, by the
  // thread that hands the runs to the program; read by the thread that runs the block step.
  std::atomic<std::uint8_t> decided{1};
};

// Sets up the readings of keyword (in the locale's character set, or bytes that are none,
// which are searched as they are) under encoding, locale_rule being the locale's rule.
void set_up_readings(ByteReadings& readings, std::string_view keyword,
                     const text::CharRule& locale_rule, const os::FileEncoding& encoding);

// The reading decided, or nullptr while the file's bytes have not decided one yet.
inline const ByteReading* decided_reading(const ByteReadings& readings,
                                          std::memory_order order = std::memory_order_acquire) {
  const std::uint8_t decided = readings.decided.load(order);
  return decided == 0 ? nullptr : &readings.readings[decided - 1];
}

// Decides the reading from the file's bytes [high, end), high being its first byte above 0x7F
// (nullptr while there is none: nothing is decided); more_follows where the data goes on after
// end. Returns the reading decided, or nullptr.
const ByteReading* decide_reading(ByteReadings& readings, const char* high, const char* end,
                                  bool more_follows);

// Whether the keywords of every reading are the same bytes, found or not the same.
bool same_keys(const ByteReadings& readings);

// The rule a match of the reading's keyword is checked by: nullptr where every match begins a
// character (single bytes or UTF-8; an empty keyword, which begins every line).
inline const text::CharRule* rule_to_check(const ByteReading& reading) {
  return !reading.key.empty() && text::checks_characters(reading.rule) ? &reading.rule : nullptr;
}

// A program's form of the keyword in each reading (Key: with its units and the plan of its
// search), and which one holds: the context of the block step, which runs on another thread.
template <class Key>
struct ReadingKeys {
  Key keys[2];
  std::size_t count = 1;
  const ByteReadings* readings = nullptr;  // nullptr: keys[0] holds from the start (UTF-16)
  bool same_keys = true;                   // every reading's keyword is the same bytes
  std::size_t longest_units = 0;           // of the longest keyword
};

// The keywords of the file's readings, each made by key_of(reading, rule_to_check(reading)).
template <class Key, class KeyOf>
ReadingKeys<Key> keys_of_readings(const ByteReadings& readings, KeyOf key_of) {
  ReadingKeys<Key> keys;
  keys.count = readings.count;
  keys.readings = &readings;
  keys.same_keys = same_keys(readings);
  for (std::size_t i = 0; i < readings.count; ++i)
    keys.keys[i] = key_of(readings.readings[i], rule_to_check(readings.readings[i]));
  return keys;
}

// The keyword of the reading decided, or nullptr while the file has not decided one.
template <class Key>
const Key* decided_key(const ReadingKeys<Key>& keys) {
  if (!keys.readings) return &keys.keys[0];
  const ByteReading* decided = decided_reading(*keys.readings);
  return decided ? &keys.keys[decided - keys.readings->readings] : nullptr;
}

// The keyword searched while the file has not decided its reading: the longest, so that the
// last units kept of a line or a run serve any of them. The text so far is ASCII, where every
// reading finds the same and every position begins a character.
template <class Key>
const Key* longest_key(const ReadingKeys<Key>& keys) {
  const Key* longest = &keys.keys[0];
  for (std::size_t i = 1; i < keys.count; ++i)
    if (keys.keys[i].units.size() > longest->units.size()) longest = &keys.keys[i];
  return longest;
}

}  // namespace reader
