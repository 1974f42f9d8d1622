// linesift's exit statuses, which callers test.
#pragma once

namespace linesift {

enum ExitStatus : int {
  exit_ok = 0,           // finished; with num the num-th match was written
  exit_too_few = 1,      // with num: fewer than num matching lines, or num was negative
  exit_usage = 2,        // wrong arguments: their number, or a num that is no whole number;
                         // or an encoding set that the system does not know
  exit_cannot_open = 3,  // the file cannot be opened
  exit_io_error = 4,     // reading the file or writing standard output failed, or no memory
};

}  // namespace linesift
