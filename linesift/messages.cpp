#include "linesift/messages.h"

#include <string>

namespace linesift {

void write_message(Sink sink, std::string_view message) {
  os::Error ignored;
  sink.write(sink.context, message, ignored);
}

void write_bad_num(Sink sink, std::string_view num) {
  write_message(sink, std::string(usage) + "linesift: num is not a whole number: " +
                          std::string(num) + "\n");
}

namespace {

// The words after the path in "<path> が見つかりません", in each form they are written in.
constexpr std::string_view not_found_utf8 =
    " \xE3\x81\x8C\xE8\xA6\x8B\xE3\x81\xA4\xE3\x81\x8B\xE3\x82\x8A\xE3\x81\xBE\xE3\x81\x9B\xE3\x82"
    "\x93\n";
constexpr std::string_view not_found_cp932 =
    " \x82\xAA\x8C\xA9\x82\xC2\x82\xA9\x82\xE8\x82\xDC\x82\xB9\x82\xF1\n";
constexpr std::u16string_view not_found_utf16 =
    u" \u304C\u898B\u3064\u304B\u308A\u307E\u305B\u3093\n";

}  // namespace

// "<path> が見つかりません" in a form its reader sees: on a console, as wide text with the
// path whole; elsewhere the path as main has it, and the words in the locale's character set
// where it holds them, else in code page 932 bytes (as callers that parse them expect).
void write_not_found(Sink out, const char* path, os::NativeView native_path) {
  if (out.is_standard_output && os::stdout_is_console()) {
    os::Error ignored;
    os::write_console(os::to_utf16(native_path) + std::u16string(not_found_utf16), ignored);
    return;
  }
  std::string words;
  if (!os::utf8_to_locale(not_found_utf8, words)) words = not_found_cp932;
  write_message(out, path + words);
}

}  // namespace linesift
