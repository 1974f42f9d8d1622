// The pieces that the reader hands a line out in: a piece is the units (bytes, or UTF-16
// units) up to and including a line feed, at most piece_units of them, so that a line longer
// than that comes in several pieces and what the reader carries from one block to the next
// stays shorter than a piece. A run of the reader ends at a piece's end.
//
// Byte text read through the text-stream rules with CR LF kept as read (cr_lf_kept) never has
// a run end between the CR and the LF of a pair: a piece that would end in such a CR waits
// for the byte after it.
#pragma once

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

}  // namespace reader
