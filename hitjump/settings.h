// The settings file, hitjump.ini: the places it is looked for in, and its first line, the
// command template.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

#include "os/os.h"

namespace hitjump {

using SettingsPlaces = std::array<os::NativeString, 3>;

// The places where the settings file is looked for, in this order: beside the program as
// invoked (beside the running program when it was invoked by a bare name), the user's
// settings folder, the system's. A place the system lacks is left empty. The program's folder
// is argument 0 up to its last separator, found as the system reads a path.
SettingsPlaces settings_places(os::NativeView argv0);

enum class Found {
  file,        // the settings file is open
  none,        // there is none in any place
  unreadable,  // there is one that cannot be read
};

struct SettingsFile {
  Found found;
  os::File* file;     // open when found is Found::file
  std::size_t place;  // the place of the file, or of the one that cannot be read
  os::Error error;    // why it cannot be read
};

// The first place that holds a settings file, opened. A place where the system finds no
// file (os::no_file_there) is passed over; one that holds a file which cannot be opened ends
// the search.
SettingsFile open_settings(const SettingsPlaces& places);
// "hitjump: no hitjump.ini in A, B or C", the places in the code page.
std::string places_line(const SettingsPlaces& places);

// The command template: the settings file's first line as native text.
struct CommandTemplate {
  os::NativeString text;      // the line up to its line end, or up to a zero character
  os::NativeString line_end;  // its line end as read (LF, or CR LF where a CR stays before
                              // it); empty when the line has none
};

enum class FirstLine { read, no_byte, read_failed };

// Reads the settings file's first line, whole, whatever its length. Its encoding: UTF-8 after
// a UTF-8 byte-order mark (EF BB BF, skipped), UTF-16LE after FF FE (skipped), otherwise the
// system's code page. Byte text is read through the text-stream rules where the system's
// streams translate; UTF-16LE as stored, but for a CR LF line end, which is an LF there as
// in byte text.
// no_byte: nothing but a byte-order mark, if that.
FirstLine read_first_line(os::File* file, CommandTemplate& command, os::Error& error);

}  // namespace hitjump
