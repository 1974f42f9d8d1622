// The step that the thread which read a block runs on it (reader::BlockStep): it notes where
// linesift will take up a match, so that linesift does not search those bytes again.
#pragma once

#include <algorithm>
#include <cstdint>

#include "linesift/keyword.h"
#include "linesift/run_lines.h"
#include "reader/noted_matches.h"
#include "reader/read_ahead.h"

namespace linesift {

// Notes the matches of key that linesift takes up, as many as there is room for, and how far
// it searched. After a match that counts it searches on from the end of its line, as linesift
// goes on; with every_match (the file's reading, and with it the character rule, not yet
// decided) from the position after each match instead. Lines are known from the block's first
// line start on; before it, every match is noted (linesift checks whether it begins a
// character), after it only those that begin one.
template <class Unit>
void note_matches_of(const Keyword<Unit>& key, bool every_match, const Unit* units,
                     const Unit* end, reader::StepNotes& notes) {
  const std::size_t key_units = key.units.size();
  const Unit* first_lf = text::find_unit(units, end, Unit{'\n'});
  const Unit* line_start = first_lf ? first_lf + 1 : end;
  LineFinder<Unit> lines{end, line_start, line_start};
  auto note = [&](const Unit* hit) {
    notes.noted[notes.noted_count++] = static_cast<std::uint32_t>((hit - units) * sizeof(Unit));
  };
  const Unit* from = units;
  while (notes.noted_count < notes.noted.size()) {
    const Unit* hit = find_keyword(key, from, end);
    if (!hit) {
      const std::size_t whole =
          reader::whole_match_starts(static_cast<std::size_t>(end - units), key_units);
      notes.searched_to = std::max(static_cast<std::size_t>(from - units), whole) * sizeof(Unit);
      return;
    }
    if (hit < line_start || every_match) {
      note(hit);
      from = hit + 1;
      continue;
    }
    const Line<Unit> line = line_at(lines, hit);
    if (!begins_character(key, line.begin, hit)) {
      from = hit + 1;
      continue;
    }
    note(hit);
    from = hit < line.text_begin ? line.text_begin : line.end;
  }
  notes.searched_to = static_cast<std::size_t>(from - units) * sizeof(Unit);
}

// The block step. Where lines are read line by line, the keywords of the readings are either
// the same bytes, whose every match is noted, or differ, and then hold a byte above 0x7F
// each: none is found in the block's ASCII bytes before its first such byte, and the rest is
// left to linesift. An empty keyword is left to linesift: it is found everywhere.
template <class Unit>
void note_matches(const void* context, const char* bytes, std::size_t size,
                  reader::StepNotes& notes) {
  const auto& choice = *static_cast<const KeyChoice<Unit>*>(context);
  if (choice.longest_units == 0) return;
  const auto* units = reinterpret_cast<const Unit*>(bytes);
  const Unit* end = units + size / sizeof(Unit);  // an odd last byte is a unit not searched here
  if (const Keyword<Unit>* key = reader::single_key(choice)) {
    note_matches_of(*key, false, units, end, notes);
    return;
  }
  if (choice.same_keys) {
    note_matches_of(choice.keys[0], true, units, end, notes);
    return;
  }
  const char* high = text::find_high_byte(bytes, bytes + size);
  const std::size_t ascii = high ? static_cast<std::size_t>(high - bytes) : size;
  notes.searched_to = reader::whole_match_starts(ascii, choice.longest_units);
}

}  // namespace linesift
