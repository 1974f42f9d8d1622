// hitjump PATH#KEYWORD: finds the first line of PATH that holds KEYWORD (line 1 when none
// does) and starts the editor command from hitjump.ini beside the program with the path
// and the line number filled in.
#pragma once

namespace hitjump {

enum ExitStatus : int {
  exit_started = 0,       // the command was started
  exit_help = 0,          // --help: the usage and a description were written
  exit_usage = 2,         // not exactly one argument, or no '#' in it
  exit_cannot_open = 3,   // the file at path cannot be opened
  exit_no_settings = 4,   // hitjump.ini is found nowhere, cannot be read, or holds no line
  exit_cannot_start = 5,  // the command is too long or could not be started
  exit_io_error = 6,      // the file could not be read to its end, or the echo not written
};

int run(int argc, char** argv);

}  // namespace hitjump
