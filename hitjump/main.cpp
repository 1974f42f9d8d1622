#include <cstdio>
#include <cstring>

#include "hitjump/hitjump.h"
#include "version.h"

int main(int argc, char** argv) {
  if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
    std::printf("hitjump %s\n%s\n", logtools::version, logtools::licence_line);
    // As any other run whose output cannot be written.
    return std::fflush(stdout) == 0 && !std::ferror(stdout) ? hitjump::exit_version
                                                            : hitjump::exit_io_error;
  }
  return hitjump::run(argc, argv);
}
