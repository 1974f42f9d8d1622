#include "linesift/messages.h"

#include <string>

#include "text/fill_in.h"

namespace linesift {

Sink message_sink(Sink out, Sink err) {
  return os::messages_on_standard_output ? out : err;
}

void write_message(Sink sink, std::string_view message) {
  os::Error ignored;
  sink.write(sink.context, message, ignored);
}

std::string help_text() {
  return std::string(os::translated(usage)) + os::translated(description);
}

void write_usage(Sink sink) {
  write_message(sink, os::translated(usage));
}

void write_bad_num(Sink sink, std::string_view num) {
  write_message(sink, os::translated(usage) +
                          text::fill_in(_("linesift: num is not a whole number: %s\n"), {num}));
}

void write_unknown_encoding(Sink sink, std::string_view value) {
  write_message(sink, text::fill_in(_("linesift: %s names no encoding known here: %s\n"),
                                    {os::encoding_variable, value}));
}

namespace {

// The words after the path in "<path> が見つかりません", which callers of the Windows program
// parse: in code page 932 bytes, and as UTF-16 for a console.
constexpr std::string_view not_found_cp932 =
    " \x82\xAA\x8C\xA9\x82\xC2\x82\xA9\x82\xE8\x82\xDC\x82\xB9\x82\xF1\n";
constexpr std::u16string_view not_found_utf16 =
    u" \u304C\u898B\u3064\u304B\u308A\u307E\u305B\u3093\n";

}  // namespace

// Linux: the path as main has it and the system's reason. Windows: "<path> が見つかりません"
// in a form its reader sees: on a console, as wide text with the path whole; elsewhere the
// path as main has it and the words in code page 932 bytes, whatever the code page.
void write_cannot_open(Sink sink, const char* path, os::NativeView native_path, os::Error error) {
  if (!os::messages_on_standard_output) {
    // TRANSLATORS: the path, then the system's reason (already in the user's language).
    write_message(sink, text::fill_in(_("linesift: %s: %s\n"), {path, os::describe(error)}));
    return;
  }
  if (sink.is_standard_output && os::stdout_is_console()) {
    os::Error ignored;
    os::write_console(os::to_utf16(native_path) + std::u16string(not_found_utf16), ignored);
    return;
  }
  write_message(sink, path + std::string(not_found_cp932));
}

void write_cannot_open_reason(Sink sink, const char* path, os::Error error) {
  write_message(sink,
                text::fill_in(_("linesift: cannot open %s: %s\n"), {path, os::describe(error)}));
}

void write_no_options(Sink sink) {
  write_message(sink, _("linesift takes no options: KEYWORD PATH [N]\n"));
}

void write_cannot_read(Sink sink, const char* path, os::Error error) {
  write_message(sink,
                text::fill_in(_("linesift: cannot read %s: %s\n"), {path, os::describe(error)}));
}

void write_file_shrank(Sink sink, const char* path) {
  write_message(sink, text::fill_in(_("linesift: cannot read %s: the file became shorter while "
                                      "it was read\n"),
                                    {path}));
}

void write_file_changed(Sink sink, const char* path) {
  write_message(sink, text::fill_in(_("linesift: cannot read %s: the file changed while it was "
                                      "read\n"),
                                    {path}));
}

void write_cannot_write(Sink sink, os::Error error) {
  write_message(sink, text::fill_in(_("linesift: cannot write to standard output: %s\n"),
                                    {os::describe(error)}));
}

}  // namespace linesift
