#include "text/text_stream.h"

#include <cstring>

namespace text {

std::size_t translate_text(TextStreamState& state, char* data, std::size_t size,
                           bool& held_cr_out) {
  held_cr_out = false;
  if (state.ended) return 0;
  if (state.disk) {
    if (const void* eof = std::memchr(data, 0x1A, size)) {
      size = static_cast<std::size_t>(static_cast<const char*>(eof) - data);
      state.ended = true;
    }
  }
  if (size == 0) return 0;
  // A CR held by the call before stays a CR unless this call begins with its LF.
  if (state.held_cr) {
    held_cr_out = data[0] != '\n';
    state.held_cr = false;
  }
  std::size_t out = 0;
  for (std::size_t i = 0; i < size; ++i) {
    if (data[i] == '\r') {
      if (i + 1 == size) {
        // Decided by the next byte, unless the data has ended here.
        if (state.ended) {
          data[out++] = '\r';
        } else {
          state.held_cr = true;
        }
        continue;
      }
      if (data[i + 1] == '\n') continue;
    }
    data[out++] = data[i];
  }
  return out;
}

bool finish_text(TextStreamState& state) {
  const bool held = state.held_cr;
  state.held_cr = false;
  return held;
}

}  // namespace text
