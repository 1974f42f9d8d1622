// The keyword as linesift searches it, and the character rule of byte text under a
// double-byte code page: a match counts only where it begins a character of its line.
#pragma once

#include <span>

#include "text/char_search.h"
#include "text/lead_bytes.h"
#include "text/search.h"

namespace linesift {

// Its units, the plan of its search, and for byte text under a double-byte code page the lead
// bytes (nullptr elsewhere, where every match begins a character).
template <class Unit>
struct Keyword {
  std::span<const Unit> units;
  text::KeyPlan plan;
  const text::LeadBytes* lead;
};

// Whether hit begins a character, in text from begin on where odd_before says whether the
// bytes that may be lead bytes right before begin are odd in number (false at a line's start).
// Only the bytes just before hit are looked at, so the check costs nothing where the keyword
// is not found.
template <class Unit>
bool begins_character(const Keyword<Unit>& key, const Unit* begin, const Unit* hit,
                      bool odd_before = false) {
  if constexpr (sizeof(Unit) == 1) {
    if (key.lead) return text::at_char_start(begin, hit, *key.lead, odd_before);
  }
  return true;
}

// The same state after [begin, end): whether the bytes that may be lead bytes right before end
// are odd in number.
template <class Unit>
bool odd_after(const Keyword<Unit>& key, const Unit* begin, const Unit* end, bool odd_before) {
  return !begins_character(key, begin, end, odd_before);
}

}  // namespace linesift
