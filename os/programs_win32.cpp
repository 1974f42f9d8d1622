// Win32 backend, the programs this program starts: the command line, handed to CreateProcessW
// as it stands and not waited for.
#include <io.h>
#include <windows.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "os/os.h"
#include "text/command_line.h"

namespace os {

namespace {

Error last_error() {
  return {GetLastError()};
}

}  // namespace

NativeString environment_variable(const char* name) {
  const std::wstring wide_name(name, name + std::strlen(name));  // ASCII names
  const wchar_t* value = _wgetenv(wide_name.c_str());
  return value ? value : NativeString();
}

std::optional<NativeString> environment_value(NativeView name) {
  const wchar_t* value = _wgetenv(std::wstring(name).c_str());
  return value ? std::optional<NativeString>(value) : std::nullopt;
}

// Command lines name folders as %NAME%, as cmd.exe and the registry's REG_EXPAND_SZ do.
const bool environment_in_templates = true;

bool program_on_path(NativeView name) {
  // With no room given, SearchPathW answers the room the found path needs, 0 for none.
  const std::wstring program(name);
  return SearchPathW(nullptr, program.c_str(), L".exe", 0, nullptr, nullptr) != 0;
}

NativeString command_path(NativeView path) {
  return NativeString(path);
}

std::size_t command_limit() {
  return text::command_limit;
}

Started start_command(const Command& command, Error& error) {
  // The command line as expanded: the started program's run-time splits it. A file name cannot
  // hold a double quote here, so a quoted "%s" stays one argument. Shown as
  // WinExec(command, SW_SHOWNORMAL) shows it; CreateProcessW may write into the command line,
  // so it gets a copy.
  std::wstring line(command.expanded);
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESHOWWINDOW;
  startup.wShowWindow = SW_SHOWNORMAL;
  PROCESS_INFORMATION process{};
  if (!CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                      &process)) {
    error = last_error();
    return error.code == ERROR_FILENAME_EXCED_RANGE ? Started::too_long : Started::failed;
  }
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  return Started::started;
}

// A Windows console user names no editor in the environment for programs to start: hitjump.ini
// is the one way to name one there.
const bool terminal_editors = false;

bool standard_streams_are_terminals() {
  return _isatty(0) && _isatty(1);
}

bool run_in_terminal(const std::vector<NativeString>&, Ending&, Error& error) {
  error = {ERROR_NOT_SUPPORTED};
  return false;
}

std::string describe_signal(int signal) {
  return "signal " + std::to_string(signal);
}

}  // namespace os
