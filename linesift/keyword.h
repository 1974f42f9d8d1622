// The keyword as linesift searches it, and the character rule of byte text: a match counts
// only where it begins a character of its line.
#pragma once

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

// The keyword in each reading of the file: the block step's context.
template <class Unit>
using KeyChoice = reader::ReadingKeys<Keyword<Unit>>;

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
