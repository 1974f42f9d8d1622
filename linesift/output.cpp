/*
 * Gathers output in a buffer before it reaches a Sink. put_bytes only notes a pending run of the
 * caller's bytes, lengthening it while pieces follow on in memory. settle_output copies that run
 * in through copy_bytes, which adds CR before LF for a translating stream and sends runs larger
 * than the buffer straight through. After a failed write the error is kept and later writes are
 * skipped.
 */
#include "linesift/output.h"

#include <algorithm>
#include <cstring>

#include "text/search.h"
#include "text/text_stream.h"

namespace linesift {

bool write_through(Output& output, std::string_view bytes) {
  // The first failure sticks: output.error keeps its error and no later write reaches the sink.
  if (!output.failed) output.failed = !output.sink.write(output.sink.context, bytes, output.error);
  return !output.failed;
}

// Much output: a pipe of the usual 64 KiB would wake its reader and this program in turn
// for every 64 KiB, which costs more than the copying.
constexpr std::size_t much_output_bytes = 64 * 1024;

bool flush_output(Output& output) {
  settle_output(output);
  const std::size_t used = output.used;
  output.used = 0;
  // The pipe is grown at most once, on the first flush of at least 64 KiB to standard output.
  if (used >= much_output_bytes && output.sink.is_standard_output && !output.grown) {
    os::grow_stdout_pipe();
    output.grown = true;
  }
  return used == 0 ? !output.failed : write_through(output, {output.buffer.data(), used});
}

namespace {

// Gathers the bytes with a CR in front of every LF, as much of them at a time as surely fits.
// data begins a piece: no LF there follows a CR of its own line.
void copy_lines_as_crlf(Output& output, const char* data, std::size_t size) {
  bool after_cr = false;
  while (size > 0 && !output.failed) {
    const std::size_t room = output.buffer.size() - output.used;
    // Half the room, since every LF may become two bytes: with 10 bytes free, 5 input bytes are
    // taken.
    const std::size_t chunk = std::min(size, room / 2);
    if (chunk == 0) {
      flush_output(output);
      continue;
    }
    char* into = output.buffer.data() + output.used;
    output.used += output.cr_lf_kept ? text::written_kept_text(data, chunk, into, after_cr)
                                     : text::written_text(data, chunk, into);
    // Whether the chunk ended in CR, so that an LF starting the next chunk is known to follow it.
    after_cr = data[chunk - 1] == '\r';
    data += chunk;
    size -= chunk;
  }
}

}  // namespace

void copy_bytes(Output& output, const char* data, std::size_t size) {
  if (output.failed) return;
  if (output.crlf) return copy_lines_as_crlf(output, data, size);
  if (size > output.buffer.size() - output.used && !flush_output(output)) return;
  // Written past the buffer, which was flushed first so that the order of bytes stays.
  if (size > output.buffer.size()) {
    write_through(output, {data, size});
    return;
  }
  text::copy_run(output.buffer.data() + output.used, data, size);
  output.used += size;
}

std::span<char> output_room(Output& output) {
  settle_output(output);
  if (output.used == output.buffer.size()) flush_output(output);
  if (output.failed) return {};
  return output.buffer.subspan(output.used);
}

void output_placed(Output& output, std::size_t size) {
  output.used += size;
}

void settle_output(Output& output) {
  const char* begin = output.pending_begin;
  const char* end = output.pending_end;
  output.pending_begin = output.pending_end = nullptr;
  if (begin != end) copy_bytes(output, begin, static_cast<std::size_t>(end - begin));
}

void put_bytes(Output& output, const char* data, std::size_t size) {
  // Bytes that continue the pending run in memory just lengthen it, so adjacent pieces are copied
  // once.
  if (output.pending_begin && data == output.pending_end) {
    output.pending_end += size;
    return;
  }
  settle_output(output);
  output.pending_begin = data;
  output.pending_end = data + size;
}

void grow_output(Output& output) {
  if (output.large) return;
  output.large.reset(os::allocate_pages(output_bytes));
  // Without pages the small buffer stays in use.
  if (!output.large) return;
  std::memcpy(output.large.get(), output.buffer.data(), output.used);
  output.buffer = {output.large.get(), output_bytes};
}

namespace {

bool write_stdout(void*, std::string_view bytes, os::Error& error) {
  return os::write_stdout(bytes, error);
}

bool write_stderr(void*, std::string_view bytes, os::Error&) {
  os::write_stderr(bytes);
  return true;
}

}  // namespace

Sink standard_output() {
  return {write_stdout, nullptr, true, os::text_streams_translate};
}

Sink standard_error() {
  return {write_stderr, nullptr, false, false};
}

}  // namespace linesift
