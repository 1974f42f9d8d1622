#include <cstdio>
#include <cstring>

#include "linesift/linesift.h"
#include "linesift/messages.h"
#include "version.h"

namespace {

// --help and --version end as any other run whose output cannot be written.
int status_of_stdout() {
  return std::fflush(stdout) == 0 && !std::ferror(stdout) ? linesift::exit_ok
                                                          : linesift::exit_io_error;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
    std::printf("linesift %s\n%s\n", logtools::version, logtools::licence_line);
    return status_of_stdout();
  }
  if (argc == 2 && std::strcmp(argv[1], "--help") == 0) {
    std::fputs(linesift::usage, stdout);
    std::fwrite(linesift::description.data(), 1, linesift::description.size(), stdout);
    return status_of_stdout();
  }
  return linesift::run(argc, argv);
}
