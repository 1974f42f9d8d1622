#include <cstdio>
#include <cstring>
#include <string>

#include "linesift/linesift.h"
#include "linesift/messages.h"
#include "os/os.h"
#include "version.h"

namespace {

// --help and --version end as any other run whose output cannot be written.
int status_of_stdout() {
  return std::fflush(stdout) == 0 && !std::ferror(stdout) ? linesift::exit_ok
                                                          : linesift::exit_io_error;
}

int program_main(int argc, char** argv) {
  if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
    std::printf("linesift %s\n%s\n", logtools::version, logtools::licence_line);
    return status_of_stdout();
  }
  if (argc == 2 && std::strcmp(argv[1], "--help") == 0) {
    // In the user's language and character set, as the messages of a run are.
    os::init_code_page();
    os::init_messages();
    const std::string help = linesift::help_text();
    std::fwrite(help.data(), 1, help.size(), stdout);
    return status_of_stdout();
  }
  return linesift::run(argc, argv);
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
