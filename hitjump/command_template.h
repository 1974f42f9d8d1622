// The command template: the first line of hitjump.ini, read whole, in the encodings editors
// save it in.
#pragma once

#include <cstddef>

#include "os/os.h"

namespace hitjump {

// The command template: the settings file's first line as native text.
struct CommandTemplate {
  os::NativeString text;      // the line up to its line end, or up to a zero character
  os::NativeString line_end;  // its line end as read (LF, or CR LF where a CR stays before
                              // it); empty when the line has none
};

enum class FirstLine { read, no_byte, read_failed, too_long };

// Reads the settings file's first line, whole, whatever its length. Its encoding: UTF-8 after
// a UTF-8 byte-order mark (EF BB BF, skipped), UTF-16LE after FF FE (skipped), otherwise the
// system's code page. Byte text is read through the text-stream rules where the system's
// streams translate; UTF-16LE as stored, but for a CR LF line end, which is an LF there as
// in byte text.
// no_byte: nothing but a byte-order mark, if that. too_long: the line has more than max_units
// native units (it is not read on past bytes that surely hold more).
FirstLine read_first_line(os::File* file, CommandTemplate& command, std::size_t max_units,
                          os::Error& error);

}  // namespace hitjump
