// The settings file, hitjump.ini: the places it is looked for in, and its first line, the
// command template.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

#include "os/os.h"

namespace hitjump {

// The settings file's first line is read up to this many bytes.
constexpr std::size_t piece_bytes = 1023;

using SettingsPlaces = std::array<os::NativeString, 3>;

// The places where the settings file is looked for, in this order: beside the program as
// invoked (beside the running program when it was invoked by a bare name), the user's
// settings folder, the system's. A place the system lacks is left empty. The program's folder
// is argument 0 up to its last separator, found as the system reads a path.
SettingsPlaces settings_places(os::NativeView argv0);
// The first settings file that opens, or nullptr.
os::File* open_settings(const SettingsPlaces& places);
// "hitjump: no hitjump.ini in A, B or C", the places in the code page.
std::string places_line(const SettingsPlaces& places);

enum class FirstLine { read, no_byte, read_failed };

// Reads the first line of the settings file through the text-stream rules: up to and
// including its first line feed, at most piece_bytes bytes. Its text (up to a zero byte) is
// copied into line and left in text.
FirstLine read_first_line(os::File* file, char (&line)[piece_bytes + 1], std::string_view& text,
                          os::Error& error);

}  // namespace hitjump
