#include "linesift/linesift.h"

#include <cstdlib>
#include <cstring>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include "linesift/messages.h"
#include "linesift/sift.h"

namespace linesift {

namespace {

// A path of "-" is standard input ("./-" names a file called "-").
os::File* open_input(const char* path, const os::NativeString& native_path, os::Error& error) {
  if (std::strcmp(path, "-") == 0) return os::open_standard_input(error);
  return os::open_file(native_path.c_str(), error);
}

}  // namespace

int run(int argc, char** argv, const reader::Options& options, const text::LeadBytes& lead,
        Sink out, Sink err) {
  if (argc != 3 && argc != 4) {
    write_message(out, usage);
    return exit_usage;
  }
  Selection selection = select_all();
  if (argc == 4) {
    const std::optional<Num> num = parse_num(argv[3]);
    if (!num) {
      write_bad_num(out, argv[3]);
      return exit_usage;
    }
    selection = make_selection(*num);
  }
  // The file is opened by its name in the system's own text (wide on Windows), so that any
  // name opens; messages name it in the code page, as main has it.
  const std::vector<os::NativeString> args = os::arguments(argc, argv);
  os::Error error;
  os::File* file = open_input(argv[2], args[2], error);
  if (!file) {
    write_not_found(out, argv[2], args[2]);
    return exit_cannot_open;
  }
  char small[small_output_bytes];
  Output output{out, std::span<char>(small)};
  const Outcome outcome =
      sift_file(file, argv[1], args[1], lead, options, selection, output, error);
  os::close(file);

  // Standard output may be the broken stream or hold UTF-16: errors go to standard error.
  if (outcome == Outcome::read_failed) {
    write_message(
        err, std::string("linesift: cannot read ") + argv[2] + ": " + os::describe(error) + "\n");
    return exit_io_error;
  }
  if (outcome == Outcome::file_shrank) {
    write_message(err, std::string("linesift: cannot read ") + argv[2] +
                           ": the file became shorter while it was read\n");
    return exit_io_error;
  }
  if (outcome == Outcome::write_failed) {
    write_message(
        err, "linesift: cannot write to standard output: " + os::describe(output.error) + "\n");
    return exit_io_error;
  }
  return status_of(selection);
}

namespace {

// Memory that the program cannot do without (its arguments, the keyword) is taken with new;
// when there is none, the program ends with a message, never with an abort. Blocks and the
// output buffer come from the system (os::allocate_pages) and fall back to smaller ones.
[[noreturn]] void exit_out_of_memory() {
  os::write_stderr("linesift: out of memory\n");
  std::_Exit(exit_io_error);
}

}  // namespace

int run(int argc, char** argv) {
  std::set_new_handler(exit_out_of_memory);
  // The character set of the keyword, of UTF-16 conversion and of messages: the system's,
  // taken once, before the lead bytes.
  os::init_code_page();
  return run(argc, argv, reader::Options{}, text::lead_bytes_of_code_page(os::system_code_page()),
             standard_output(), standard_error());
}

}  // namespace linesift
