// Where hitjump.ini is looked for, and the one that is found there, opened.
#pragma once

#include <array>
#include <cstddef>
#include <string>

#include "os/os.h"

namespace hitjump {

using SettingsPlaces = std::array<os::NativeString, 3>;

// The places where the settings file is looked for, in this order: beside the program as
// invoked (beside the running program when it was invoked by a bare name), the user's
// settings folder, the system's. A place the system lacks is left empty. The program's folder
// is argument 0 up to its last separator, found as the system reads a path.
SettingsPlaces settings_places(os::NativeView argv0);

enum class Found {
  file,         // the settings file is open
  none,         // there is none in any place
  unreadable,   // there is one that cannot be read
  not_regular,  // something other than a regular file stands in its place
};

struct SettingsFile {
  Found found;
  os::File* file;     // open when found is Found::file
  std::size_t place;  // the place of the file, or of the one that cannot be read
  os::Error error;    // why it cannot be read
};

// The first place that holds a settings file, opened. A place where the system finds no
// file (os::no_file_there) is passed over; one that holds a file which cannot be opened, or
// anything but a regular file, ends the search.
SettingsFile open_settings(const SettingsPlaces& places);
// "hitjump: no hitjump.ini in A, B or C", the places in the code page, in the user's language.
std::string places_line(const SettingsPlaces& places);

}  // namespace hitjump
