#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "linesift/linesift.h"
#include "linesift/messages.h"
#include "os/os.h"
#include "version.h"

namespace {

// --help and --version end as any other run whose output cannot be written: one line naming
// the error, status 4.
int unwritten(os::Error error) {
  os::init_code_page();
  os::init_messages();
  linesift::write_cannot_write(linesift::standard_error(), error);
  return linesift::exit_io_error;
}

int write_text(const std::string& text) {
  os::Error error;
  return os::write_stdout(text, error) ? linesift::exit_ok : unwritten(error);
}

// The version goes through printf, which the hardened build checks.
int write_version() {
  std::printf("linesift %s\n%s\n", logtools::version, logtools::licence_line);
  if (std::fflush(stdout) == 0 && !std::ferror(stdout)) return linesift::exit_ok;
  return unwritten(os::Error{static_cast<unsigned long>(errno)});
}

int program_main(int argc, char** argv) {
  if (argc == 2 && std::strcmp(argv[1], "--version") == 0) return write_version();
  if (argc == 2 && std::strcmp(argv[1], "--help") == 0) {
    // In the user's language and character set, as the messages of a run are.
    os::init_code_page();
    os::init_messages();
    return write_text(linesift::help_text());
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
