// Win32 backend, text for a terminal: nothing to do. A console shows wide text whole
// (stdout_is_console, write_console); there is no terminal of the locale's bytes to convert
// for.
#include "os/os.h"

namespace os {

struct TextConverter {};

bool stdout_is_terminal() {
  return false;
}

TextConverter* open_terminal_converter(const char*) {
  return nullptr;
}

void convert_for_terminal(TextConverter*, std::string_view in, bool, std::string& out) {
  out.append(in);
}

void close_terminal_converter(TextConverter*) {}

}  // namespace os
