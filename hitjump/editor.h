// The editor that hitjump starts in the terminal when no hitjump.ini names a command: the one
// a terminal user has named for every program.
#pragma once

#include <cstdint>
#include <vector>

#include "os/os.h"

namespace hitjump {

// The editor's words, then +LINE and the path (os::command_path: "./" in front of a path
// that begins with '-' or '+'). The editor is $VISUAL, else $EDITOR (the first of them that
// holds a word), each split at blanks with no shell; else sensible-editor where it is on PATH;
// else vi.
std::vector<os::NativeString> terminal_editor(os::NativeView path, std::int64_t line);

}  // namespace hitjump
