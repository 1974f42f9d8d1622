#include "hitjump/editor.h"

#include <string>

#include "text/command_line.h"

namespace hitjump {

std::vector<os::NativeString> terminal_editor(os::NativeView path, std::int64_t line) {
  std::vector<os::NativeString> words;
  for (const char* variable : {"VISUAL", "EDITOR"}) {
    const os::NativeString value = os::environment_variable(variable);
    words = text::blank_separated_words(os::NativeView(value));
    if (!words.empty()) break;
  }
  if (words.empty()) {
    // Debian's choice of the user's editor, where it is installed; vi is on every POSIX system.
    const os::NativeString sensible = os::to_native("sensible-editor");
    words.push_back(os::program_on_path(sensible) ? sensible : os::to_native("vi"));
  }
  words.push_back(os::to_native("+" + std::to_string(line)));
  words.push_back(os::command_path(path));
  return words;
}

}  // namespace hitjump
