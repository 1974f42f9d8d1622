// The output buffer: selected lines are gathered and written to a sink in large writes; a run
// of adjacent lines is copied once; on a text stream written as binary (Windows) each LF gets
// its CR here.
#pragma once

#include <cstddef>
#include <memory>
#include <span>
#include <string_view>

#include "os/os.h"
#include "reader/piece_reader.h"

namespace linesift {

struct TerminalOutput;

// Where the program's output or its error messages go.
struct Sink {
  // Writes all of bytes; false, with error set, when that failed.
  bool (*write)(void* context, std::string_view bytes, os::Error& error);
  void* context;
  // Standard output itself: switched to binary for UTF-16 and grown for much output.
  bool is_standard_output;
  // A text stream, which writes LF as CR LF (Windows): byte text is written to it as binary,
  // the CRs put in by the program.
  bool text_stream = false;
};

Sink standard_output();
Sink standard_error();

// Output is gathered up to the size of an input block.
constexpr std::size_t output_bytes = reader::default_block_bytes;
constexpr std::size_t small_output_bytes = 4096;

struct FreeOutputBuffer {
  void operator()(char* bytes) const { os::free_pages(bytes, output_bytes); }
};

struct Output {
  Sink sink;
  std::span<char> buffer;
  std::unique_ptr<char, FreeOutputBuffer> large{};  // the buffer once it has grown
  std::size_t used = 0;
  bool grown = false;  // standard output's pipe was asked to grow
  // Bytes put but not yet copied: a range of the run in hand, grown while what is put follows
  // on, so that a run of lines costs one copy rather than one a line. Settled (copied) before
  // the reader moves on and before a flush.
  const char* pending_begin = nullptr;
  const char* pending_end = nullptr;
  // A text stream that the program writes as binary (Windows): every LF goes out as CR LF,
  // put in a vector at a time as the bytes are gathered, rather than by the C run-time. With
  // cr_lf_kept the text holds its CR LF pairs as read, and only an LF without its CR gets one.
  bool crlf = false;
  bool cr_lf_kept = false;
  bool failed = false;
  os::Error error{};
  // The sink is a terminal's that can convert the lines to the terminal's character set
  // (terminal_output.h); nullptr where the bytes go out as read.
  TerminalOutput* terminal = nullptr;
};

bool write_through(Output& output, std::string_view bytes);
bool flush_output(Output& output);
// Copies bytes into the buffer now.
void copy_bytes(Output& output, const char* data, std::size_t size);
// Copies what was put and not yet copied.
void settle_output(Output& output);
// The free end of the buffer, where a caller may place bytes itself (then output_placed):
// after what was put before, emptied first where it is full. Empty once writing failed. Bytes
// placed there go out as they are: on a text stream only bytes without a line feed.
std::span<char> output_room(Output& output);
void output_placed(Output& output, std::size_t size);
// data stays valid until the output is settled.
void put_bytes(Output& output, const char* data, std::size_t size);
// Output is gathered in a large buffer where memory allows, taken once the reader has its
// blocks: with little memory the file is read in full with the small buffer, rather than not
// at all.
void grow_output(Output& output);

template <class Unit>
void put_units(Output& output, const Unit* begin, const Unit* end) {
  put_bytes(output, reinterpret_cast<const char*>(begin),
            static_cast<std::size_t>(end - begin) * sizeof(Unit));
}

}  // namespace linesift
