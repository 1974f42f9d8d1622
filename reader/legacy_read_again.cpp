#include "reader/legacy_read_again.h"

#include <algorithm>
#include <cstring>
#include <span>

#include "text/search.h"

namespace reader {

LegacyReadAgain legacy_read_again(PieceReader& input, const ByteReadings& readings,
                                  std::uint64_t from, std::uint64_t to, std::uint8_t known,
                                  std::vector<char>& room) {
  // A block's worth at a time, as the reader reads.
  const std::size_t block = std::max<std::size_t>(input.options.block_bytes, 2);
  if (room.size() < block) room.resize(block);
  std::size_t kept = 0;  // the front of a line not yet read whole, at room's start
  std::uint64_t at = from;
  while (at < to) {
    if (kept == room.size()) room.resize(2 * room.size());  // a line longer than room
    const std::size_t size =
        static_cast<std::size_t>(std::min<std::uint64_t>(room.size() - kept, to - at));
    const std::ptrdiff_t got = read_again(input, at, std::span<char>(room).subspan(kept, size));
    if (got < 0) return {known, ReadAgain::failed};
    if (got == 0) return {known, ReadAgain::cut_short};
    at += static_cast<std::uint64_t>(got);
    const char* begin = room.data();
    const char* filled = begin + kept + got;
    // to is a line start: at it, what was read is whole lines.
    const char* lf = at == to ? nullptr : text::rfind_unit(begin + kept, filled, '\n');
    const char* lines_end = at == to ? filled : lf ? lf + 1 : begin;
    known = legacy_before(readings, begin, known, lines_end);
    kept = static_cast<std::size_t>(filled - lines_end);
    std::memmove(room.data(), lines_end, kept);
  }
  return {known, ReadAgain::whole};
}

}  // namespace reader
