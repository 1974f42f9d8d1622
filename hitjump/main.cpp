#include <cerrno>
#include <cstdio>
#include <cstring>

#include "hitjump/hitjump.h"
#include "os/os.h"
#include "version.h"

namespace {

int program_main(int argc, char** argv) {
  if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
    // Through printf, which the hardened build checks.
    std::printf("hitjump %s\n%s\n", logtools::version, logtools::licence_line);
    if (std::fflush(stdout) == 0 && !std::ferror(stdout)) return hitjump::exit_version;
    return hitjump::version_unwritten(os::Error{static_cast<unsigned long>(errno)});
  }
  return hitjump::run(argc, argv);
}

}  // namespace

#ifdef _WIN32
// Built with -municode: the C run-time parses the wide command line for wmain (os::arguments
// takes it from there), and no library beyond the run-time is loaded for the arguments.
int wmain(int argc, wchar_t** argv) {
  os::CodePageArguments args = os::code_page_arguments(argc, argv);
  return program_main(argc, args.argv.data());
}
#else
int main(int argc, char** argv) {
  return program_main(argc, argv);
}
#endif
