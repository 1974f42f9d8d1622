#include "hitjump/hitjump.h"

#include <cstdlib>
#include <cstring>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include "hitjump/command_template.h"
#include "hitjump/editor.h"
#include "hitjump/installed_editors.h"
#include "hitjump/line_search.h"
#include "hitjump/messages.h"
#include "hitjump/settings_places.h"
#include "os/gettext.h"
#include "text/char_rule.h"
#include "text/command_line.h"
#include "text/template_names.h"

namespace hitjump {

namespace {

constexpr unsigned pause_ms = 500;

// --help: the usage line, what hitjump does, where it looks for its settings here, the
// editor it starts without them, and the encoding it reads a file in; in the user's language.
int help(const SettingsPlaces& places) {
  std::string text = usage_message();
  text +=
      // TRANSLATORS: %s and %d are written as they stand: the marks of hitjump.ini's command.
      _("Finds the first line of the file at path that holds keyword (after the last '#'; line 1\n"
        "when no line does) and starts the command on the first line of hitjump.ini, with the\n"
        "path in place of %s and the line number in place of %d.\n"
        "hitjump.ini is the first of these that exists:\n");
  for (const os::NativeString& place : places)
    if (!place.empty()) text += "  " + os::to_code_page(place) + "\n";
  if (os::terminal_editors)
    text +=
        _("Where there is none and standard input and output are a terminal, hitjump starts\n"
          "$VISUAL, else $EDITOR, else sensible-editor (where installed), else vi, as\n"
          "EDITOR +LINE PATH in the terminal, and waits for it.\n");
  if (os::registered_programs)
    text +=
        "Where there is none, hitjump starts the first of sakura.exe, Hidemaru.exe,\n"
        "notepad++.exe and Code.exe that the registry's App Paths names (HKCU, then\n"
        "HKLM), with its own line option. %NAME% in the command is the value of the\n"
        "environment variable NAME.\n";
  if (os::encodings_chosen)
    text +=
        _("The file is read as linesift reads it: in the encoding LINESIFT_ENCODING names; else\n"
          "each line in UTF-8 where it is valid UTF-8, otherwise in the legacy encoding (in a\n"
          "Japanese UTF-8 locale CP932 or EUC-JP, in a Korean or Chinese one the language's code\n"
          "page, in any other locale but C, POSIX and UTF-8 ones the locale's). The keyword is\n"
          "converted to each.\n");
  os::Error error;
  if (os::write_stdout(text, error)) return exit_help;
  os::write_stderr(cannot_write_message(error));
  return exit_io_error;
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

// After the terminal editor, whose user goes on at once: no pause.
int fail_at_once(std::string_view error_line, int status) {
  os::write_stderr(error_line);
  return status;
}

// Runs the terminal editor at the line and waits for it: status 0 when it exits with 0.
int edit(os::NativeView path, std::int64_t line) {
  const std::vector<os::NativeString> words = terminal_editor(path, line);
  const std::string editor = os::to_code_page(words[0]);
  os::Ending ending{};
  os::Error error;
  if (!os::run_in_terminal(words, ending, error))
    return fail_at_once(editor_cannot_start_message(editor, error), exit_cannot_start);
  if (!ending.exited)
    return fail_at_once(editor_ended_by_signal_message(editor, ending.code), exit_cannot_start);
  if (ending.code != 0)
    return fail_at_once(editor_failed_message(editor, ending.code), exit_cannot_start);
  return exit_edited;
}

// Memory is taken with new only for the arguments, the keyword, the settings file's first
// line and the command; when there is none, the program ends with a message, never with an
// abort. The reader's blocks come from the system (os::allocate_pages) and fall back to
// smaller ones.
[[noreturn]] void exit_out_of_memory() {
  os::write_stderr(out_of_memory_message());
  std::_Exit(exit_io_error);
}

// Fills the template in, starts the command and echoes it, then the line end as read (an LF
// where there is none), and pauses.
int start_and_echo(os::NativeView pattern, os::NativeView line_end, const os::NativeString& path,
                   std::int64_t line) {
  // The template is filled in as native text with the path as the system has it (on POSIX
  // with "./" in front of a leading '-' or '+'). The limit is that of the template filled in
  // as a whole; POSIX starts the template's words filled in one by one. Neither holds the
  // template's line end, which the echo keeps as read.
  const os::NativeString filled_path = os::command_path(path);
  const std::optional<os::NativeString> command = text::expand(
      pattern, os::NativeView(filled_path), line, os::command_limit());
  if (!command) return finish(command_too_long_message(), exit_cannot_start);

  // Started first, echoed second, as the command stands, on a line of its own.
  os::Error error;
  const os::Started started = os::start_command({*command, pattern, filled_path, line}, error);
  if (started == os::Started::too_long) return finish(command_too_long_message(), exit_cannot_start);
  const os::NativeString echo =
      *command + (line_end.empty() ? os::to_native("\n") : os::NativeString(line_end));
  if (!os::write_stdout_native(echo, error))
    return fail(cannot_write_message(error), exit_io_error);
  if (started == os::Started::failed) {
    // The fixed line where Windows callers read it; the system's reason on standard error.
    if (os::messages_on_standard_output) write_message(cannot_start_message());
    return fail(cannot_start_reason_message(error), exit_cannot_start);
  }
  return finish("", exit_started);
}

}  // namespace

int version_unwritten(os::Error error) {
  os::init_code_page();
  os::init_messages();
  os::write_stderr(cannot_write_message(error));
  return exit_io_error;
}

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
  const os::NativeView keyword = argument.substr(hash + 1);
  const std::u16string wide_keyword = os::to_utf16(argument.substr(hash + 1));

  const os::FileEncoding encoding = os::file_encoding();
  if (encoding.set_unknown) return finish(unknown_encoding_message(encoding.set), exit_usage);
  reader::ByteReadings readings;
  reader::set_up_readings(readings, keyword, rule, encoding);

  os::Error error;
  os::File* file = os::open_file(path.c_str(), error);
  if (!file) {
    // Windows: the fixed line on standard output, the system's reason on standard error.
    if (os::messages_on_standard_output) os::write_stderr(cannot_open_reason_message(path, error));
    return finish(cannot_open_message(path, error), exit_cannot_open);
  }
  const LineSearch search = find_line(file, readings, wide_keyword);
  os::close(file);
  // Without the whole file the line is not known: nothing is started.
  if (search.failed)
    return fail(cannot_read_message(path, search.error), exit_io_error);
  const std::int64_t line = search.line == 0 ? 1 : search.line;
  // Line 1 all the same, as callers expect; the user learns why the editor opens there.
  if (search.line == 0 && !keyword.empty())
    os::write_stderr(not_found_message(os::to_code_page(keyword), os::to_code_page(path)));

  const SettingsPlaces places = settings_places(args[0]);
  const SettingsFile settings = open_settings(places);
  if (settings.found == Found::unreadable)
    return fail(cannot_read_message(places[settings.place], settings.error), exit_no_settings);
  if (settings.found == Found::not_regular)
    return fail(not_regular_message(places[settings.place]), exit_no_settings);
  if (settings.found == Found::none) {
    // A terminal user names an editor for every program: hitjump starts it there. A script
    // or a desktop launcher gets the message.
    if (os::terminal_editors && os::standard_streams_are_terminals()) return edit(path, line);
    // Where the system registers the programs installed on it, an editor found there is
    // started as a template in hitjump.ini would start it; where none is, the user is told
    // what to write.
    if (const std::optional<os::NativeString> editor = installed_editor_template())
      return start_and_echo(*editor, {}, path, line);
    os::write_stderr(os::registered_programs ? settings_hint(places) : places_line(places));
    return finish(no_settings_message(), exit_no_settings);
  }
  CommandTemplate pattern;
  const FirstLine first = read_first_line(settings.file, pattern, os::command_limit(), error);
  os::close(settings.file);
  if (first == FirstLine::read_failed)
    return fail(cannot_read_message(places[settings.place], error), exit_no_settings);
  if (first == FirstLine::no_byte) return finish(no_command_message(), exit_no_settings);
  if (first == FirstLine::too_long) return finish(command_too_long_message(), exit_cannot_start);

  // Names of environment variables in the template are put in first: the path and the line
  // are filled in as they stand.
  const os::NativeString filled_pattern =
      os::environment_in_templates
          ? text::put_in_environment<os::NativeChar>(pattern.text, os::environment_value)
          : pattern.text;
  return start_and_echo(filled_pattern, pattern.line_end, path, line);
}

}  // namespace hitjump
