// hitjump PATH#KEYWORD: finds the first line of PATH that holds KEYWORD (line 1 when none
// does) and starts the editor command from hitjump.ini with the path and the line number
// filled in; without a hitjump.ini, in a terminal, the user's terminal editor at that line.
#pragma once

#include "os/os.h"

#include <string_view>

namespace hitjump {

enum ExitStatus : int {
  exit_started = 0,       // the command was started
  exit_edited = 0,        // no hitjump.ini: the terminal editor ran and exited with 0
  exit_help = 0,          // --help: the usage and a description were written
  exit_version = 0,       // --version: the version and the licence were written
  exit_usage = 2,         // not exactly one argument, no '#' in it, or an encoding set that
                          // the system does not know
  exit_cannot_open = 3,   // the file at path cannot be opened
  exit_no_settings = 4,   // hitjump.ini is found nowhere, cannot be read, or holds no line
  exit_cannot_start = 5,  // the command is too long or could not be started; or the terminal
                          // editor could not be started or did not exit with 0
  exit_io_error = 6,      // the file could not be read to its end, or the echo not written
};

int run(int argc, char** argv);
// --version when the version and the licence could not be written: error is named on standard
// error; returns exit_io_error.
int version_unwritten(os::Error error);

}  // namespace hitjump
