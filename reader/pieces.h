// Lines cut into pieces: a line of more than piece_units units (bytes, or UTF-16 units) is
// read as several pieces, each handled as a line of its own. A piece is the units up to and
// including a line feed, at most piece_units of them; its text ends at its first zero unit,
// and on the UTF-16 path a piece that begins with U+FEFF loses it.
//
// Byte text read through the text-stream rules with CR LF kept as read (cr_lf_kept) is cut
// as the text translated in full would be: the CR of a CR LF pair takes no room, so a piece
// whose piece_units bytes end in that CR also holds the LF right after it.
#pragma once

#include <algorithm>
#include <cstddef>

#include "reader/piece_reader.h"
#include "text/search.h"

namespace reader {

// [begin, end) a range starting at a piece start: the end of its complete pieces (limit),
// those that end in a line feed or are piece_units long, and where the line that holds limit
// begins (line_begin: after the last line feed before limit). What follows limit is a piece
// still being read; with cr_lf_kept, so is a last piece that ends in a CR, whose LF may come
// next.
template <class Unit>
struct CompletePieces {
  const Unit* limit;
  const Unit* line_begin;
};

template <class Unit>
CompletePieces<Unit> complete_pieces(const Unit* begin, const Unit* end, std::size_t piece_units,
                                     bool cr_lf_kept) {
  const Unit* lf = text::rfind_unit(begin, end, Unit{'\n'});
  const Unit* tail = lf ? lf + 1 : begin;
  const Unit* complete = tail + static_cast<std::size_t>(end - tail) / piece_units * piece_units;
  if (cr_lf_kept && complete > tail && complete == end && complete[-1] == Unit{'\r'})
    complete -= piece_units;
  return {complete, tail};
}

template <class Unit>
const Unit* complete_pieces_end(const Unit* begin, const Unit* end, std::size_t piece_units,
                                bool cr_lf_kept) {
  return complete_pieces(begin, end, piece_units, cr_lf_kept).limit;
}

// One piece: [begin, end) as read, [text_begin, text_end) what is searched and written.
template <class Unit>
struct Piece {
  const Unit* begin;
  const Unit* end;
  const Unit* text_begin;
  const Unit* text_end;
};

// The piece that starts at begin, in complete pieces that end at limit; its line feed, if
// any, lies at or after lf_from. Like piece_at, it runs for every line written or matched:
// both are inlined into the callers' loops, which the release build's -O2 would not do.
// Without text_end_needed the text is taken to run to the piece's end (no zero is looked for).
template <class Unit>
[[gnu::always_inline]] inline Piece<Unit> piece_starting_at(const Unit* begin, const Unit* limit,
                                                            std::size_t piece_units,
                                                            const Unit* lf_from,
                                                            bool cr_lf_kept,
                                                            bool text_end_needed = true) {
  const Unit* cap = begin + std::min(piece_units, static_cast<std::size_t>(limit - begin));
  const Unit* lf = text::find_unit(lf_from, cap, Unit{'\n'});
  const Unit* end = lf ? lf + 1 : cap;
  if (cr_lf_kept && !lf && cap < limit && *cap == Unit{'\n'} && cap[-1] == Unit{'\r'}) end = cap + 1;
  const Unit* text_begin = begin;
  if constexpr (sizeof(Unit) == 2) {
    if (begin < end && *begin == byte_order_mark) ++text_begin;
  }
  const Unit* zero = text_end_needed ? text::find_unit(text_begin, end, Unit{0}) : nullptr;
  return {begin, end, text_begin, zero ? zero : end};
}

// Finds pieces in complete pieces [start, limit) at positions that only move forward: base
// is a piece start with no line feed in [base, scanned), so the piece of any later position
// follows from the line feeds after scanned alone.
template <class Unit>
struct PieceFinder {
  const Unit* limit;
  std::size_t piece_units;
  const Unit* base;
  const Unit* scanned;
  bool cr_lf_kept;
};

template <class Unit>
[[gnu::always_inline]] inline Piece<Unit> piece_at(PieceFinder<Unit>& finder, const Unit* at,
                                                   bool text_end_needed = true) {
  if (at > finder.scanned) {
    if (const Unit* lf = text::rfind_unit(finder.scanned, at, Unit{'\n'})) finder.base = lf + 1;
    finder.scanned = at;
  }
  const std::size_t offset = static_cast<std::size_t>(at - finder.base);
  const Unit* begin = finder.base + offset / finder.piece_units * finder.piece_units;
  return piece_starting_at(begin, finder.limit, finder.piece_units, at, finder.cr_lf_kept,
                           text_end_needed);
}

}  // namespace reader
