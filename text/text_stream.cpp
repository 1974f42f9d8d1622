/*
 * Carries out the text-stream newline rules one buffer at a time. Reading drops, in place, the CR
 * of each CR LF pair and holds a trailing CR in TextStreamState until a later call or finish_text
 * decides it, so calls on one state must come in arrival order. Writing puts a CR before each LF.
 * In both, a vector kernel, where kernels_of gives one, does the bulk and reports the index at
 * which the byte loop takes over.
 */
#include "text/text_stream.h"

#include "text/search.h"

namespace text {

namespace {

std::size_t translate_with(Kernel kind, TextStreamState& state, char* data, std::size_t size,
                           bool& held_cr_out) {
  held_cr_out = false;
  // An empty call leaves a held CR held for the next call; with cr_lf_kept every byte is handed
  // out as read and no CR is ever held.
  if (size == 0 || state.cr_lf_kept) return size;
  // A CR held by the call before stays a CR unless this call begins with its LF.
  if (state.held_cr) {
    // With a CR held, "\nab" gives held_cr_out false, and the LF stands for the whole pair; "ab"
    // gives held_cr_out true, so the caller puts the CR in front of "ab".
    held_cr_out = data[0] != '\n';
    state.held_cr = false;
  }
  // The kernel leaves at least the last byte, whose CR may wait for the next call.
  std::size_t out = 0;
  std::size_t i = 0;
  if (const kernel::Kernels* vector = kernel::kernels_of(kind))
    out = vector->drop_cr_before_lf(data, size, i);
  for (; i < size; ++i) {
    if (data[i] == '\r') {
      if (i + 1 == size) {
        state.held_cr = true;  // decided by the next byte, or by finish_text
        continue;
      }
      if (data[i + 1] == '\n') continue;
    }
    data[out++] = data[i];
  }
  return out;
}

std::size_t written_with(Kernel kind, const char* in, std::size_t size, char* out,
                         bool bare_only, bool after_cr) {
  std::size_t written = 0;
  std::size_t i = 0;
  if (const kernel::Kernels* vector = kernel::kernels_of(kind))
    written = vector->add_cr_before_lf(in, size, out, i, bare_only, after_cr);
  for (; i < size; ++i) {
    // At i == 0 the byte before lies in the previous chunk, which after_cr reports; with
    // bare_only, "\r\n" is written unchanged while "a\n" becomes "a\r\n".
    const bool follows_cr = i > 0 ? in[i - 1] == '\r' : after_cr;
    if (in[i] == '\n' && !(bare_only && follows_cr)) out[written++] = '\r';
    out[written++] = in[i];
  }
  return written;
}

const Kernel fastest = best_kernel();

}  // namespace

std::size_t translate_text(TextStreamState& state, char* data, std::size_t size,
                           bool& held_cr_out) {
  return translate_with(fastest, state, data, size, held_cr_out);
}

std::size_t translate_text(TextStreamState& state, char* data, std::size_t size, bool& held_cr_out,
                           Kernel kind) {
  return translate_with(kind, state, data, size, held_cr_out);
}

bool finish_text(TextStreamState& state) {
  const bool held = state.held_cr;
  state.held_cr = false;
  return held;
}

bool holds_cr_or_lf(std::string_view keyword) {
  return keyword.find_first_of("\r\n") != std::string_view::npos;
}

TranslatedBlock translate_block(char* data, std::size_t size, bool cr_lf_kept) {
  TextStreamState state{cr_lf_kept};
  bool no_cr_before = false;  // a fresh state holds none
  // Read before translating, because a block that begins "\r\n" gets its LF written over data[0];
  // this is why size must be at least 1.
  const char first_byte = data[0];
  const std::size_t kept = translate_with(fastest, state, data, size, no_cr_before);
  return {kept, first_byte, state.held_cr};
}

std::size_t written_text(const char* in, std::size_t size, char* out) {
  return written_with(fastest, in, size, out, false, false);
}

std::size_t written_text(const char* in, std::size_t size, char* out, Kernel kind) {
  return written_with(kind, in, size, out, false, false);
}

std::size_t written_kept_text(const char* in, std::size_t size, char* out, bool after_cr) {
  return written_with(fastest, in, size, out, true, after_cr);
}

std::size_t written_kept_text(const char* in, std::size_t size, char* out, bool after_cr,
                              Kernel kind) {
  return written_with(kind, in, size, out, true, after_cr);
}

}  // namespace text
