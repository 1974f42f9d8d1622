// The editors that hitjump starts where no hitjump.ini names a command and the system's
// register of installed programs names one (Windows' App Paths), each with its own way of
// being told the line; and the lines that tell a user who has none what to write.
#pragma once

#include <optional>
#include <string>

#include "hitjump/settings_places.h"
#include "os/os.h"

namespace hitjump {

// The command template of the first installed editor, in this order: Sakura Editor
// (sakura.exe -Y=LINE "PATH"), Hidemaru (Hidemaru.exe /jLINE "PATH"), Notepad++
// (notepad++.exe -nLINE "PATH"), Visual Studio Code (Code.exe -g "PATH:LINE"), as
// os::registered_program finds them; its path in quotes, each '%' in it doubled, so that
// text::expand fills in only the path and the line. nullopt when none is installed.
std::optional<os::NativeString> installed_editor_template();

// The lines, in the system's code page, for a run that found neither hitjump.ini nor an
// installed editor: where hitjump.ini goes (the first place), what its first line holds, and
// a template for each of the editors above. In Japanese under code page 932, else in English.
std::string settings_hint(const SettingsPlaces& places);

}  // namespace hitjump
