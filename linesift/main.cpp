#include <cstdio>
#include <cstring>

#include "linesift/linesift.h"
#include "linesift/messages.h"
#include "version.h"

int main(int argc, char** argv) {
  if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
    std::printf("linesift %s\n%s\n", logtools::version, logtools::licence_line);
    return std::fflush(stdout) == 0 && !std::ferror(stdout) ? 0 : 1;
  }
  if (argc == 2 && std::strcmp(argv[1], "--help") == 0) {
    std::fputs(linesift::usage, stdout);
    std::fwrite(linesift::description.data(), 1, linesift::description.size(), stdout);
    return std::fflush(stdout) == 0 && !std::ferror(stdout) ? 0 : 1;
  }
  return linesift::run(argc, argv);
}
