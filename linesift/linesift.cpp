#include "linesift/linesift.h"

#include <cstdlib>
#include <cstring>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include "linesift/messages.h"
#include "linesift/sift.h"
#include "linesift/terminal_output.h"

namespace linesift {

namespace {

// A path of "-" is standard input ("./-" names a file called "-").
os::File* open_input(const char* path, const os::NativeString& native_path, os::Error& error) {
  if (std::strcmp(path, "-") == 0) return os::open_standard_input(error);
  return os::open_file(native_path.c_str(), error);
}

}  // namespace

int run(int argc, char** argv, const reader::Options& options, const TextSettings& settings,
        Sink out, Sink err) {
  // The usage and a file that cannot be opened go where the system's messages go (standard
  // output on Windows); failures while reading and writing go to standard error, since
  // standard output may be the broken stream or hold UTF-16.
  const Sink messages = message_sink(out, err);
  // A keyword that begins with '-' in a wrong call is most likely an option, as grep takes
  // them: the line after the usage says there are none (on standard error, where Windows
  // callers read no fixed text).
  const bool option_like = argc >= 2 && argv[1][0] == '-';
  if (argc != 3 && argc != 4) {
    write_usage(messages);
    if (option_like) write_no_options(err);
    return exit_usage;
  }
  Selection selection = select_all();
  if (argc == 4) {
    const std::optional<Num> num = parse_num(argv[3]);
    if (!num) {
      write_bad_num(messages, argv[3]);
      if (option_like) write_no_options(err);
      return exit_usage;
    }
    selection = make_selection(*num);
  }
  if (settings.encoding.set_unknown) {
    write_unknown_encoding(messages, settings.encoding.set);
    return exit_usage;
  }
  reader::ByteReadings readings;
  
  // The file is opened by its name in the system's own text (wide on Windows), so that any
  // name opens; messages name it in the code page, as main has it.
  const std::vector<os::NativeString> args = os::arguments(argc, argv);
  reader::set_up_readings(readings, args[1], settings.rule, settings.encoding);
  os::Error error;
  os::File* file = open_input(argv[2], args[2], error);
  if (!file) {
    write_cannot_open(messages, argv[2], args[2], error);
    // Windows' fixed line names no reason: the system's goes to standard error.
    if (os::messages_on_standard_output) write_cannot_open_reason(err, argv[2], error);
    return exit_cannot_open;
  }
  char small[small_output_bytes];
  // Lines may be converted to the locale's character set (Windows: to a console's text).
  TerminalOutput terminal{out};
  const bool to_terminal = out.is_standard_output && !os::output_as_stored();
  if (to_terminal) terminal.shown = terminal_text_sink();
  Output output{to_terminal ? terminal_sink(terminal) : out, std::span<char>(small)};
  output.terminal = to_terminal ? &terminal : nullptr;
  Outcome outcome = sift_file(file, readings, args[1], options, selection, output, error);
  os::close(file);
  if (!finish_terminal_output(terminal, output.error) && outcome == Outcome::finished)
    outcome = Outcome::write_failed;

  if (outcome == Outcome::read_failed) {
    write_cannot_read(err, argv[2], error);
    return exit_io_error;
  }
  if (outcome == Outcome::file_shrank) {
    write_file_shrank(err, argv[2]);
    return exit_io_error;
  }
  if (outcome == Outcome::file_changed) {
    write_file_changed(err, argv[2]);
    return exit_io_error;
  }
  if (outcome == Outcome::write_failed) {
    write_cannot_write(err, output.error);
    return exit_io_error;
  }
  return status_of(selection);
}

namespace {

// Memory that the program cannot do without (its arguments, the keyword) is taken with new;
// when there is none, the program ends with a message, never with an abort. Blocks and the
// output buffer come from the system (os::allocate_pages) and fall back to smaller ones.
[[noreturn]] void exit_out_of_memory() {
  os::write_stderr(os::translated(out_of_memory));
  std::_Exit(exit_io_error);
}

}  // namespace

int run(int argc, char** argv) {
  std::set_new_handler(exit_out_of_memory);
  // The character set of the keyword, of UTF-16 conversion and of messages: the system's,
  // taken once, before the character rule; then the language of messages.
  os::init_code_page();
  os::init_messages();
  return run(argc, argv, reader::Options{}, {os::system_char_rule(), os::file_encoding()},
             standard_output(), standard_error());
}

}  // namespace linesift
