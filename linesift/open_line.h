// A line that runs on past the run in hand: what is known of it while the reader hands out the
// rest. Until it is decided (the keyword found, or its end reached) its text so far is kept
// where it can be written from: read again from the file where the file allows it, so that
// memory stays small whatever the line's length; held in memory where it does not (a pipe).
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "linesift/keyword.h"
#include "linesift/output.h"
#include "reader/piece_reader.h"
#include "text/checksum.h"
#include "text/search.h"

namespace linesift {

struct FreeHeldBytes {
  void operator()(char* bytes) const { std::free(bytes); }
};

// Bytes held in memory, grown as they come. Taken with malloc, so that a line too long for
// memory is a failure the program reports, not an abort.
struct HeldBytes {
  std::unique_ptr<char, FreeHeldBytes> bytes{};
  std::size_t size = 0;
  std::size_t capacity = 0;
};

// Appends [data, data + size); false, with nothing changed, when there is no memory for it.
bool hold(HeldBytes& held, const char* data, std::size_t size);

enum class OpenState {
  none,       // the run in hand begins at a line start
  undecided,  // neither the keyword nor the line's end has been seen
  writing,    // selected: the rest of it is written as it comes
  skipping,   // not selected: the rest of it is passed over
};

template <class Unit>
struct OpenLine {
  OpenState state = OpenState::none;
  bool stop_at_end = false;  // writing the num-th match: reading stops at the line's end
  // While undecided, its text before the run in hand: where it stands in the file, how many
  // units of it there are, and its bytes where the file cannot be read again, else their
  // checksum, which the bytes read again must have.
  std::uint64_t text_offset = 0;
  std::uint64_t text_units = 0;
  HeldBytes held;
  text::Checksum checksum;
  // Its last units, fewer than the keyword's: a match that begins among them may end in the
  // run in hand. window_carry and end_carry: byte text with a character rule, what the first
  // unit of the window, and the first unit of the run in hand, owe to a character begun before
  // them (text::CharCarry).
  std::vector<Unit> window;
  text::CharCarry window_carry = 0;
  text::CharCarry end_carry = 0;
};

// The text of the line in hand grows by [begin, end). False when it had to be held and there
// was no memory for it.
template <class Unit>
bool extend_open_line(OpenLine<Unit>& open, const Keyword<Unit>& key, const Unit* begin,
                      const Unit* end, bool held) {
  const std::size_t units = static_cast<std::size_t>(end - begin);
  const char* bytes = reinterpret_cast<const char*>(begin);
  if (held && !hold(open.held, bytes, units * sizeof(Unit))) return false;
  if (!held) text::add_to_checksum(open.checksum, bytes, units * sizeof(Unit));
  open.text_units += units;
  const std::size_t keep = key.units.empty() ? 0 : key.units.size() - 1;
  if (units >= keep) {
    open.window_carry = carry_after(key, begin, end - keep, open.end_carry);
    open.window.assign(end - keep, end);
  } else {
    open.window.insert(open.window.end(), begin, end);
    const std::size_t dropped = open.window.size() > keep ? open.window.size() - keep : 0;
    open.window_carry = carry_after(key, open.window.data(), open.window.data() + dropped,
                                    open.window_carry);
    open.window.erase(open.window.begin(), open.window.begin() + static_cast<std::ptrdiff_t>(dropped));
  }
  open.end_carry = carry_after(key, begin, end, open.end_carry);
  return true;
}

// A line whose text begins at text_begin, at offset in the file, runs on past the run in hand,
// which holds its units up to end.
template <class Unit>
bool open_line_at(OpenLine<Unit>& open, const Keyword<Unit>& key, std::uint64_t offset,
                  const Unit* text_begin, const Unit* end, bool held) {
  open.state = OpenState::undecided;
  open.stop_at_end = false;
  open.text_offset = offset;
  open.text_units = 0;
  open.held.size = 0;
  open.checksum = {};
  open.window.clear();
  open.window_carry = open.end_carry = 0;
  return extend_open_line(open, key, text_begin, end, held);
}

// Whether the line in hand holds a match that begins a character and ends in [begin, end),
// the rest of it or of its part in the run in hand. find(from, to) is the first match in
// [from, to), asked for positions that only move forward.
template <class Unit, class Find>
bool open_line_holds(OpenLine<Unit>& open, const Keyword<Unit>& key, const Unit* begin,
                     const Unit* end, Find find) {
  const std::size_t key_units = key.units.size();
  if (key_units == 0) return true;
  // Matches that begin in the window: searched over the window and the first units after it.
  const std::size_t window_units = open.window.size();
  const std::size_t joined_units =
      std::min<std::size_t>(key_units - 1, static_cast<std::size_t>(end - begin));
  open.window.insert(open.window.end(), begin, begin + joined_units);
  const Unit* joined = open.window.data();
  const Unit* joined_end = joined + open.window.size();
  bool found = false;
  for (const Unit* pos = joined; !found && pos < joined + window_units;) {
    const Unit* hit = find_keyword(key, pos, joined_end);
    if (!hit || hit >= joined + window_units) break;
    found = begins_character(key, joined, hit, open.window_carry);
    pos = hit + 1;
  }
  open.window.resize(window_units);
  for (const Unit* pos = begin; !found && pos < end;) {
    const Unit* hit = find(pos, end);
    if (!hit) break;
    found = begins_character(key, begin, hit, open.end_carry);
    pos = hit + 1;
  }
  return found;
}

enum class WriteBack { written, read_failed, file_shrank, file_changed };

// Writes the text of the line in hand that came before the run in hand: the bytes held, or the
// file's bytes read again. Those must be the bytes read before: where the file was rewritten
// meanwhile, what they put in the buffer is taken back, so that no line that never was in the
// file goes out whole (bytes that a full buffer wrote out before cannot be).
template <class Unit>
WriteBack put_open_text(const OpenLine<Unit>& open, reader::PieceReader& input, Output& output) {
  settle_output(output);  // what was put before goes out first
  if (!reader::can_read_again(input)) {
    copy_bytes(output, open.held.bytes.get(), open.held.size);
    return WriteBack::written;
  }
  // Read straight into the output buffer: the text holds no line feed, so nothing is put in
  // between its bytes on a text stream either.
  std::uint64_t offset = open.text_offset;
  std::uint64_t left = open.text_units * sizeof(Unit);
  const std::size_t used_before = output.used;
  std::uint64_t placed = 0;
  text::Checksum again;
  while (left > 0) {
    const std::span<char> room = output_room(output);
    if (room.empty()) break;  // writing failed: the caller sees it in output
    const std::size_t size = static_cast<std::size_t>(std::min<std::uint64_t>(left, room.size()));
    const std::ptrdiff_t got = reader::read_again(input, offset, room.first(size));
    if (got < 0) return WriteBack::read_failed;
    if (static_cast<std::size_t>(got) < size) return WriteBack::file_shrank;
    text::add_to_checksum(again, room.data(), size);
    output_placed(output, size);
    placed += size;
    offset += size;
    left -= size;
  }
  if (left == 0 && text::checksum_value(again) != text::checksum_value(open.checksum)) {
    if (output.used == used_before + placed) output.used = used_before;
    return WriteBack::file_changed;
  }
  return WriteBack::written;
}

}  // namespace linesift
