// The keyword as linesift searches it, and the character rule of byte text: a match counts
// only where it begins a character of its line.
#pragma once

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <span>

#include "reader/byte_readings.h"
#include "text/char_rule.h"
#include "text/search.h"

namespace linesift {

// Its units, the plan of its search, and for byte text whose encoding has characters of more
// than one byte the rule of their lengths (nullptr elsewhere, where every match begins a
// character). A keyword that the file's encoding cannot write is found nowhere.
template <class Unit>
struct Keyword {
  std::span<const Unit> units;
  text::KeyPlan plan;
  const text::CharRule* rule;
  bool written = true;
};

// The first match of key in [from, to), or nullptr.
template <class Unit>
const Unit* find_keyword(const Keyword<Unit>& key, const Unit* from, const Unit* to) {
  return key.written ? text::find_key(from, to, key.plan) : nullptr;
}

// The keyword in each reading of the file (reader::ByteReadings; one for UTF-16), and which one
// holds: the context of the block step, which runs on another thread.
template <class Unit>
struct KeyChoice {
  Keyword<Unit> keys[2];
  std::size_t count = 1;
  const reader::ByteReadings* readings = nullptr;  // nullptr: keys[0] holds from the start
  bool same_keys = true;          // every reading's keyword is the same bytes
  std::size_t longest_units = 0;  // of the longest keyword
};

// The keyword of the reading decided, or nullptr while the file has not decided one.
template <class Unit>
const Keyword<Unit>* decided_keyword(const KeyChoice<Unit>& choice) {
  if (!choice.readings) return &choice.keys[0];
  const reader::ByteReading* decided = reader::decided_reading(*choice.readings);
  return decided ? &choice.keys[decided - choice.readings->readings] : nullptr;
}

// The keyword searched while the file has not decided its reading: the longest, so that a
// line that runs on keeps enough of its last units for any of them. Its text so far is
// ASCII, where every reading finds the same and every position begins a character.
template <class Unit>
const Keyword<Unit>* undecided_keyword(const KeyChoice<Unit>& choice) {
  const Keyword<Unit>* longest = &choice.keys[0];
  for (std::size_t i = 1; i < choice.count; ++i)
    if (choice.keys[i].units.size() > longest->units.size()) longest = &choice.keys[i];
  return longest;
}

// What hit owes to a character begun before it (0 where it begins one), in text from begin
// on where carry_before is that of begin (0 at a line's start). Only the bytes just before hit
// are looked at, so the check costs nothing where the keyword is not found.
template <class Unit>
text::CharCarry carry_after(const Keyword<Unit>& key, const Unit* begin, const Unit* hit,
                            text::CharCarry carry_before) {
  if constexpr (sizeof(Unit) == 1) {
    if (key.rule) return text::carry_at(begin, hit, *key.rule, carry_before);
  }
  return 0;
}

// Whether hit begins a character, in text from begin on whose carry is carry_before.
template <class Unit>
bool begins_character(const Keyword<Unit>& key, const Unit* begin, const Unit* hit,
                      text::CharCarry carry_before = 0) {
  return carry_after(key, begin, hit, carry_before) == 0;
}

}  // namespace linesift
