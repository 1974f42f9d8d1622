/*
 * Builds hitjump's message texts and writes them. Each text goes through the translation lookup _,
 * and those that carry values are completed by text::fill_in, with native paths converted by
 * os::to_code_page and system errors worded by os::describe. write_message and cannot_open_message
 * both follow os::messages_on_standard_output, so the form of a message matches the stream it is
 * written to.
 */
#include "hitjump/messages.h"

#include "os/gettext.h"
#include "text/fill_in.h"

namespace hitjump {

void write_message(std::string_view message) {
  // Standard error is the default; on the standard-output path the write's error is discarded, and
  // nothing here reports it.
  if (!os::messages_on_standard_output) return os::write_stderr(message);
  os::Error ignored;
  os::write_stdout(message, ignored);
}

std::string usage_message() {
  return _("[usage] hitjump path#keyword\n");
}

std::string cannot_open_message(os::NativeView path, os::Error error) {
  // This form skips the translation lookup and drops the error, so the line reads the same in
  // every language.
  if (os::messages_on_standard_output) return "not found " + os::to_code_page(path) + "\n";
  // TRANSLATORS: the path, then the system's reason (already in the user's language).
  return text::fill_in(_("hitjump: %s: %s\n"), {os::to_code_page(path), os::describe(error)});
}

std::string cannot_read_message(os::NativeView path, os::Error error) {
  return text::fill_in(_("hitjump: cannot read %s: %s\n"),
                       {os::to_code_page(path), os::describe(error)});
}

std::string not_regular_message(os::NativeView place) {
  return text::fill_in(_("hitjump: cannot read %s: not a regular file\n"),
                       {os::to_code_page(place)});
}

std::string unknown_encoding_message(std::string_view value) {
  // The first value is the name held in os::encoding_variable, the second the value exactly as
  // given.
  return text::fill_in(_("hitjump: %s names no encoding known here: %s\n"),
                       {os::encoding_variable, value});
}

std::string no_settings_message() {
  return _("not found hitjump.ini\n");
}

std::string editor_cannot_start_message(const std::string& editor, os::Error error) {
  return text::fill_in(_("hitjump: cannot start the editor %s: %s\n"),
                       {editor, os::describe(error)});
}

std::string editor_ended_by_signal_message(const std::string& editor, int signal) {
  return text::fill_in(_("hitjump: the editor %s was ended by a signal: %s\n"),
                       {editor, os::describe_signal(signal)});
}

std::string editor_failed_message(const std::string& editor, int status) {
  // The status is filled in as decimal text: a status of 2 gives "exited with status 2".
  return text::fill_in(_("hitjump: the editor %s exited with status %s\n"),
                       {editor, std::to_string(status)});
}

std::string no_command_message() {
  return _("no command in hitjump.ini\n");
}

std::string command_too_long_message() {
  return _("command too long\n");
}

std::string cannot_start_message() {
  return _("cannot start the command\n");
}

std::string cannot_start_reason_message(os::Error error) {
  return text::fill_in(_("hitjump: cannot start the command: %s\n"), {os::describe(error)});
}

std::string not_found_message(std::string_view keyword, std::string_view path) {
  // Keyword and path are filled in as given, with no code-page conversion, unlike the messages
  // that take a native path.
  return text::fill_in(_("hitjump: %s not found in %s; opening line 1\n"), {keyword, path});
}

std::string cannot_open_reason_message(os::NativeView path, os::Error error) {
  return text::fill_in(_("hitjump: cannot open %s: %s\n"),
                       {os::to_code_page(path), os::describe(error)});
}

std::string cannot_write_message(os::Error error) {
  return text::fill_in(_("hitjump: cannot write to standard output: %s\n"), {os::describe(error)});
}

// Hands back a C string, so no std::string is built for this text.
const char* out_of_memory_message() {
  return _("hitjump: out of memory\n");
}

}  // namespace hitjump
