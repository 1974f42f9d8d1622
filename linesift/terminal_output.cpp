#include "linesift/terminal_output.h"

namespace linesift {

namespace {

bool write_inner(TerminalOutput& terminal, std::string_view bytes, os::Error& error) {
  if (bytes.empty()) return true;
  terminal.failed = !terminal.inner.write(terminal.inner.context, bytes, error);
  return !terminal.failed;
}

bool write_converted(void* context, std::string_view bytes, os::Error& error) {
  TerminalOutput& terminal = *static_cast<TerminalOutput*>(context);
  if (!terminal.converter) return write_inner(terminal, bytes, error);
  terminal.converted.clear();
  os::convert_for_terminal(terminal.converter, bytes, false, terminal.converted);
  return write_inner(terminal, terminal.converted, error);
}

}  // namespace

Sink terminal_sink(TerminalOutput& terminal) {
  return {write_converted, &terminal, terminal.inner.is_standard_output,
          terminal.inner.text_stream};
}

bool convert_terminal_output_from(TerminalOutput& terminal, const char* codeset) {
  os::close_terminal_converter(terminal.converter);
  terminal.converter = os::open_terminal_converter(codeset);
  return terminal.converter != nullptr;
}

bool finish_terminal_output(TerminalOutput& terminal, os::Error& error) {
  if (!terminal.converter) return true;
  bool written = true;
  if (!terminal.failed) {
    terminal.converted.clear();
    os::convert_for_terminal(terminal.converter, {}, true, terminal.converted);
    written = write_inner(terminal, terminal.converted, error);
  }
  os::close_terminal_converter(terminal.converter);
  terminal.converter = nullptr;
  return written;
}

}  // namespace linesift
