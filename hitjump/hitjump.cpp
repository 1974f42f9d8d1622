#include "hitjump/hitjump.h"

#include <cstdlib>
#include <cstring>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include "hitjump/line_search.h"
#include "hitjump/messages.h"
#include "hitjump/settings.h"
#include "text/char_rule.h"
#include "text/command_line.h"

namespace hitjump {

namespace {

constexpr unsigned pause_ms = 500;

// --help: the usage line, what hitjump does, and where it looks for its settings here.
int help(const SettingsPlaces& places) {
  std::string text =
      "[usage] hitjump path#keyword\n"
      "Finds the first line of the file at path that holds keyword (after the last '#'; line 1\n"
      "when no line does) and starts the command on the first line of hitjump.ini, with the\n"
      "path in place of %s and the line number in place of %d.\n"
      "hitjump.ini is the first of these that opens:\n";
  for (const os::NativeString& place : places)
    if (!place.empty()) text += "  " + os::to_code_page(place) + "\n";
  os::Error error;
  return os::write_stdout(text, error) ? exit_help : exit_io_error;
}

// The message goes where the system's messages go (standard output on Windows); fail()'s
// always to standard error.
int finish(std::string_view message, int status) {
  write_message(message);
  os::pause_milliseconds(pause_ms);
  return status;
}

int fail(std::string_view error_line, int status) {
  os::write_stderr(error_line);
  os::pause_milliseconds(pause_ms);
  return status;
}

// Memory is taken with new only for the arguments, the keyword and the command; when there is
// none, the program ends with a message, never with an abort. The reader's blocks come from
// the system (os::allocate_pages) and fall back to smaller ones.
[[noreturn]] void exit_out_of_memory() {
  os::write_stderr(out_of_memory_message());
  std::_Exit(exit_io_error);
}

}  // namespace

int run(int argc, char** argv) {
  std::set_new_handler(exit_out_of_memory);
  os::init_code_page();
  os::init_messages();
  const text::CharRule rule = os::system_char_rule();
  if (argc != 2) return finish(usage_message(), exit_usage);
  // The argument in the system's own text (wide on Windows), so that any path opens. The
  // keyword is searched in the file's bytes, in the code page; messages name the path there.
  const std::vector<os::NativeString> args = os::arguments(argc, argv);
  if (std::string_view(argv[1]) == "--help") return help(settings_places(args[0]));
  const os::NativeView argument = args[1];
  const std::size_t hash = text::rfind_char(argument, os::NativeChar('#'), rule);
  if (hash == os::NativeView::npos) return finish(usage_message(), exit_usage);
  const os::NativeString path(argument.substr(0, hash));
  const std::string keyword = os::to_code_page(argument.substr(hash + 1));
  const std::u16string wide_keyword = os::to_utf16(argument.substr(hash + 1));

  os::Error error;
  os::File* file = os::open_file(path.c_str(), error);
  if (!file) return finish(cannot_open_message(path, error), exit_cannot_open);
  const LineSearch search = find_line(file, keyword, wide_keyword, rule);
  os::close(file);
  // Without the whole file the line is not known: nothing is started.
  if (search.failed)
    return fail(cannot_read_message(path, search.error), exit_io_error);
  const std::int64_t line = search.line == 0 ? 1 : search.line;

  const SettingsPlaces places = settings_places(args[0]);
  os::File* settings = open_settings(places);
  if (!settings) {
    os::write_stderr(places_line(places));
    return finish(no_settings_message(), exit_no_settings);
  }
  char first_line[piece_bytes + 1];
  std::string_view pattern;
  const FirstLine first = read_first_line(settings, first_line, pattern, error);
  os::close(settings);
  if (first == FirstLine::read_failed)
    return fail(cannot_read_settings_message(error), exit_no_settings);
  if (first == FirstLine::no_byte) return finish(no_command_message(), exit_no_settings);

  // The template's bytes, in the code page, are filled in as native text with the path as
  // the system has it (on POSIX with "./" in front of a leading '-' or '+'). The echo and the
  // limit are those of the template filled in as a whole; POSIX starts the template's words
  // filled in one by one.
  const os::NativeString native_pattern = os::to_native(pattern);
  const os::NativeString filled_path = os::command_path(path);
  os::NativeChar command[text::command_limit + 1];
  const std::optional<os::NativeView> expanded =
      text::expand(os::NativeView(native_pattern), os::NativeView(filled_path), line, command);
  if (!expanded) return finish(command_too_long_message(), exit_cannot_start);

  // Started first, echoed second, as the command stands.
  const bool started = os::start_command({*expanded, native_pattern, filled_path, line}, error);
  if (!os::write_stdout_native(*expanded, error))
    return fail(cannot_write_message(error), exit_io_error);
  if (!started) return finish(cannot_start_message(), exit_cannot_start);
  return finish("", exit_started);
}

}  // namespace hitjump
