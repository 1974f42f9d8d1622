/*
 * Converts what is written through terminal_sink from the character set chosen by
 * convert_terminal_output_from, sending the result to shown, or to inner where shown has no write.
 * Bytes pass unchanged while no converter is in use. Converters are opened once per character set,
 * kept in a table of four, reused on a switch back, and all closed by finish_terminal_output.
 * failed holds the outcome of the last write and stops the closing conversion.
 */
#include "linesift/terminal_output.h"

#include <iterator>

namespace linesift {

namespace {

bool write_inner(TerminalOutput& terminal, std::string_view bytes, os::Error& error) {
  // An empty write is skipped and leaves failed as it was.
  if (bytes.empty()) return true;
  terminal.failed = !terminal.inner.write(terminal.inner.context, bytes, error);
  return !terminal.failed;
}

bool write_shown(TerminalOutput& terminal, std::string_view text, os::Error& error) {
  if (!terminal.shown.write) return write_inner(terminal, text, error);
  if (text.empty()) return true;
  terminal.failed = !terminal.shown.write(terminal.shown.context, text, error);
  return !terminal.failed;
}

bool write_converted(void* context, std::string_view bytes, os::Error& error) {
  TerminalOutput& terminal = *static_cast<TerminalOutput*>(context);
  // No converter in use: the bytes go out exactly as given.
  if (!terminal.converter) return write_inner(terminal, bytes, error);
  terminal.converted.clear();
  // false: more text may follow in a later write, so this is not the end of the text.
  os::convert_for_terminal(terminal.converter, bytes, false, terminal.converted);
  return write_shown(terminal, terminal.converted, error);
}

bool write_terminal(void*, std::string_view text, os::Error& error) {
  return os::write_terminal(text, error);
}

}  // namespace

Sink terminal_sink(TerminalOutput& terminal) {
  return {write_converted, &terminal, terminal.inner.is_standard_output,
          terminal.inner.text_stream};
}

Sink terminal_text_sink() {
  return {write_terminal, nullptr, true, false};
}

namespace {

// The end of the text in the converter in use: a character cut short there is shown. None is
// tried after a write failed, which reported it.
bool end_conversion(TerminalOutput& terminal, os::Error& error) {
  if (!terminal.converter || terminal.failed) return true;
  terminal.converted.clear();
  os::convert_for_terminal(terminal.converter, {}, true, terminal.converted);
  return write_shown(terminal, terminal.converted, error);
}

os::TextConverter* kept_converter(TerminalOutput& terminal, const char* codeset) {
  // Codesets are compared by their characters, searching only the converters kept so far.
  for (std::size_t i = 0; i < terminal.kept_count; ++i)
    if (terminal.kept[i].codeset == codeset) return terminal.kept[i].converter;
  os::TextConverter* converter = os::open_terminal_converter(codeset);
  if (converter && terminal.kept_count < std::size(terminal.kept))
    terminal.kept[terminal.kept_count++] = {codeset, converter};
  else if (converter)
    os::close_terminal_converter(converter);  // never: no run has more character sets
  return converter;
}

}  // namespace

bool convert_terminal_output_from(TerminalOutput& terminal, const char* codeset) {
  os::Error ignored;  // a failed write is seen by the next one
  // The previous character set's text is ended first, so a character it left cut short is shown
  // before the switch; a failed write is met again by the next write.
  end_conversion(terminal, ignored);
  terminal.converter = *codeset ? kept_converter(terminal, codeset) : nullptr;
  return !*codeset || terminal.converter != nullptr;
}

bool finish_terminal_output(TerminalOutput& terminal, os::Error& error) {
  const bool written = end_conversion(terminal, error);
  for (std::size_t i = 0; i < terminal.kept_count; ++i)
    os::close_terminal_converter(terminal.kept[i].converter);
  // Reset so that later writes pass bytes unchanged and the table can fill again.
  terminal.kept_count = 0;
  terminal.converter = nullptr;
  return written;
}

}  // namespace linesift
