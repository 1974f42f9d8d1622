// The rules of a text stream, as the Windows programs read and write text. Reading: each CR LF
// pair arrives as LF (also when the pair is split between two reads), and a CR not followed by
// LF stays; every other byte is text, 0x1A too, so that a file is read to its end. Writing:
// every LF goes out as CR LF.
#pragma once

#include <cstddef>
#include <string_view>

#include "text/kernels.h"

namespace text {

struct TextStreamState {
  bool cr_lf_kept = false;  // CR LF stays as read, for a reader whose answer the rule cannot
                            // change: the bytes arrive as read
  bool held_cr = false;     // the last byte translated was a CR, not yet handed out
};

// Translates data[0, size) in place, in the order the bytes arrived, and returns the count
// of bytes handed out. A CR at the end is held back until the next call shows what follows;
// held_cr_out tells the caller to put one CR in front of this call's bytes (the CR held by
// the call before, not followed by LF). At the end of the data, call finish. The fastest
// kernel does it a vector at a time; a named kind is for the checks (portable: a byte at a
// time).
std::size_t translate_text(TextStreamState& state, char* data, std::size_t size, bool& held_cr_out);
std::size_t translate_text(TextStreamState& state, char* data, std::size_t size, bool& held_cr_out,
                           Kernel kind);

// At the end of the data: whether a held CR is still to be handed out (it stays a CR).
bool finish_text(TextStreamState& state);

// A block translated on its own, as a thread that reads blocks out of
// turn can: what the rules need to join it to the blocks around it.
struct TranslatedBlock {
  std::size_t kept;  // the bytes handed out, from the block's start
  char first_byte;   // the block's first byte as read: a CR held at the end of the block
                     // before stays unless this is its LF
  bool held_cr;      // the block ends in a CR, held back: the next block's first byte decides
};

// Whether a keyword holds a CR or an LF. One that holds neither is found in the same places
// whether a CR LF pair is read as LF or kept as read: a match cannot hold the CR that goes.
bool holds_cr_or_lf(std::string_view keyword);

// Translates data[0, size) (size at least 1) in place, on its own.
TranslatedBlock translate_block(char* data, std::size_t size, bool cr_lf_kept);

// The room that written_text needs for size bytes: each may become two.
constexpr std::size_t written_text_room(std::size_t size) {
  return 2 * size;
}

// [in, in + size) as a text stream writes it, into out (written_text_room(size) bytes): a CR
// in front of every LF. Returns the count of bytes in out.
std::size_t written_text(const char* in, std::size_t size, char* out);
std::size_t written_text(const char* in, std::size_t size, char* out, Kernel kind);

// The same for text read with cr_lf_kept: a CR only in front of an LF that does not follow a
// CR (after_cr: the byte before in was one), so that the bytes are those the text translated
// in full would give.
std::size_t written_kept_text(const char* in, std::size_t size, char* out, bool after_cr);
std::size_t written_kept_text(const char* in, std::size_t size, char* out, bool after_cr,
                              Kernel kind);

}  // namespace text
