#include <cstring>
#include <string>

#include "linesift/linesift.h"
#include "linesift/messages.h"
#include "version.h"

namespace {

// --help and --version end as any other run whose output cannot be written: one line naming
// the error, status 4.
int write_text(const std::string& text) {
  os::Error error;
  if (os::write_stdout(text, error)) return linesift::exit_ok;
  os::init_code_page();
  os::init_messages();
  linesift::write_cannot_write(linesift::standard_error(), error);
  return linesift::exit_io_error;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && std::strcmp(argv[1], "--version") == 0)
    return write_text(std::string("linesift ") + logtools::version + "\n" + logtools::licence_line +
                      "\n");
  if (argc == 2 && std::strcmp(argv[1], "--help") == 0)
    return write_text(linesift::usage + std::string(linesift::description));
  return linesift::run(argc, argv);
}
