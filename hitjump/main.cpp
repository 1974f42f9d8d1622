#include <cstring>
#include <string>

#include "hitjump/hitjump.h"
#include "version.h"

int main(int argc, char** argv) {
  if (argc == 2 && std::strcmp(argv[1], "--version") == 0)
    return hitjump::version(std::string("hitjump ") + logtools::version + "\n" +
                            logtools::licence_line + "\n");
  return hitjump::run(argc, argv);
}
