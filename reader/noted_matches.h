// The matches that a block step noted in a run, taken up in order together with a search of
// the rest of the run, so that what the step found is not searched again.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "reader/piece_reader.h"

namespace reader {

constexpr std::size_t prefetch_distance = 4;

// What is looked for is match_units long; every match that begins in [searched_begin,
// searched_end) and that the caller takes up is among the noted offsets. Asked for positions
// that only move forward.
template <class Unit>
struct NotedMatches {
  std::size_t match_units;
  const Unit* searched_begin;
  const Unit* searched_end;
  std::span<const std::uint32_t> offsets;  // byte offsets from searched_begin, ascending
  std::size_t next;                        // the first offset not yet passed
};

// For a step that searched units units for a match of match_units (one or more): how many
// positions from the start hold a whole match inside them. A match that begins later would
// run past them, and is left to the caller.
constexpr std::size_t whole_match_starts(std::size_t units, std::size_t match_units) {
  return units >= match_units ? units - match_units + 1 : 0;
}

template <class Unit>
NotedMatches<Unit> noted_matches_of(const PieceRun& run, std::size_t match_units) {
  const auto* begin = reinterpret_cast<const Unit*>(run.begin);
  return {match_units, begin + (run.searched_begin - run.begin) / sizeof(Unit),
          begin + (run.searched_end - run.begin) / sizeof(Unit), run.noted, 0};
}

// The first match in [pos, limit), or nullptr: a noted one, or one that search(from, to)
// finds where the step did not search.
template <class Unit, class Search>
const Unit* next_match(NotedMatches<Unit>& matches, const Unit* pos, const Unit* limit,
                       Search search) {
  if (pos < matches.searched_begin) {
    // Matches that begin before the searched range may end inside it.
    const Unit* end =
        matches.searched_begin + matches.match_units - (matches.match_units > 0 ? 1 : 0);
    if (const Unit* hit = search(pos, end < limit ? end : limit)) return hit;
  }
  auto noted = [&matches](std::size_t i) {
    return matches.searched_begin + matches.offsets[i] / sizeof(Unit);
  };
  while (matches.next < matches.offsets.size() && noted(matches.next) < pos) ++matches.next;
  if (matches.next < matches.offsets.size()) {
    // The bytes around a later match are fetched while this one is handled: they were read on
    // another processor, and the matches are too far apart for the hardware to guess.
    if (matches.next + prefetch_distance < matches.offsets.size()) {
      const char* later = reinterpret_cast<const char*>(noted(matches.next + prefetch_distance));
      __builtin_prefetch(later - 64);
      __builtin_prefetch(later);
      __builtin_prefetch(later + 64);
    }
    const Unit* hit = noted(matches.next);
    return hit < limit ? hit : nullptr;
  }
  if (pos < matches.searched_end) pos = matches.searched_end;
  return pos < limit ? search(pos, limit) : nullptr;
}

}  // namespace reader
