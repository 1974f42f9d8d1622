// The lines of a run that the reader handed out: found around a match, from the line feeds
// before and after it, rather than one by one.
#pragma once

#include <cstddef>

#include "reader/piece_reader.h"
#include "text/search.h"

namespace linesift {

// [begin, end): the line's units, its line feed included where the run holds it; text_begin
// after a U+FEFF that begins a UTF-16 line, which is not part of its text.
template <class Unit>
struct Line {
  const Unit* begin;
  const Unit* text_begin;
  const Unit* end;
};

template <class Unit>
const Unit* text_begin_of(const Unit* begin, const Unit* end) {
  if constexpr (sizeof(Unit) == 2) {
    if (begin < end && *begin == reader::byte_order_mark) return begin + 1;
  }
  return begin;
}

// Finds the lines of positions that only move forward in [base, limit): base is a line start
// with no line feed in [base, scanned), so the line of a later position follows from the line
// feeds after scanned alone.
template <class Unit>
struct LineFinder {
  const Unit* limit;
  const Unit* base;
  const Unit* scanned;
};

// The line that holds at; it ends at limit where no line feed follows.
template <class Unit>
[[gnu::always_inline]] inline Line<Unit> line_at(LineFinder<Unit>& finder, const Unit* at) {
  if (at > finder.scanned) {
    if (const Unit* lf = text::rfind_unit(finder.scanned, at, Unit{'\n'})) finder.base = lf + 1;
    finder.scanned = at;
  }
  const Unit* lf = text::find_unit(at, finder.limit, Unit{'\n'});
  const Unit* end = lf ? lf + 1 : finder.limit;
  return {finder.base, text_begin_of(finder.base, end), end};
}

// Whether the keyword found at hit, key_units long, lies in the line's text. An empty keyword
// is in every line of byte text, and in every UTF-16 line whose text is not empty.
template <class Unit>
bool line_holds(const Line<Unit>& line, const Unit* hit, std::size_t key_units) {
  if (key_units == 0) return sizeof(Unit) == 1 || line.text_begin < line.end;
  return hit >= line.text_begin && static_cast<std::size_t>(line.end - hit) >= key_units;
}

}  // namespace linesift
