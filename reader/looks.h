// The positions that a block step noted in a run, walked together with a search of the rest
// of the run, so that what the step found is not searched again.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "reader/piece_reader.h"

namespace reader {

constexpr std::size_t prefetch_distance = 4;

// What is looked for is match_units long; every match that begins in [looked_begin,
// looked_end) is among the noted positions. Asked for positions that only move forward.
template <class Unit>
struct Looks {
  std::size_t match_units;
  const Unit* looked_begin;
  const Unit* looked_end;
  std::span<const std::uint32_t> looks;  // byte offsets from looked_begin, ascending
  std::size_t next;
};

// For a step that searched units units for a match of match_units (one or more): how many
// positions from the start hold a whole match inside them. A match that begins later would
// run past them, and is left to the caller.
constexpr std::size_t whole_match_starts(std::size_t units, std::size_t match_units) {
  return units >= match_units ? units - match_units + 1 : 0;
}

template <class Unit>
Looks<Unit> looks_of(const PieceRun& run, std::size_t match_units) {
  const auto* begin = reinterpret_cast<const Unit*>(run.begin);
  return {match_units, begin + (run.looked_begin - run.begin) / sizeof(Unit),
          begin + (run.looked_end - run.begin) / sizeof(Unit), run.looks, 0};
}

// The first match in [pos, limit), or nullptr: a noted position, or one that search(from, to)
// finds where the step did not look.
template <class Unit, class Search>
const Unit* next_match(Looks<Unit>& looks, const Unit* pos, const Unit* limit, Search search) {
  if (pos < looks.looked_begin) {
    // Matches that begin before the noted range may end inside it.
    const Unit* end = looks.looked_begin + looks.match_units - (looks.match_units > 0 ? 1 : 0);
    if (const Unit* hit = search(pos, end < limit ? end : limit)) return hit;
  }
  auto noted = [&looks](std::size_t i) { return looks.looked_begin + looks.looks[i] / sizeof(Unit); };
  while (looks.next < looks.looks.size() && noted(looks.next) < pos) ++looks.next;
  if (looks.next < looks.looks.size()) {
    // The bytes around a later position are fetched while this one is handled: they were
    // read on another processor, and the positions are too far apart for the hardware to
    // guess.
    if (looks.next + prefetch_distance < looks.looks.size()) {
      const char* later = reinterpret_cast<const char*>(noted(looks.next + prefetch_distance));
      __builtin_prefetch(later - 64);
      __builtin_prefetch(later);
      __builtin_prefetch(later + 64);
    }
    const Unit* hit = noted(looks.next);
    return hit < limit ? hit : nullptr;
  }
  if (pos < looks.looked_end) pos = looks.looked_end;
  return pos < limit ? search(pos, limit) : nullptr;
}

}  // namespace reader
