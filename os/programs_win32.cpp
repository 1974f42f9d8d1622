// Win32 backend, the programs this program starts: the command line, handed to CreateProcessW
// as it stands and not waited for.
#include <windows.h>

#include <string>

#include "os/os.h"
#include "text/command_line.h"

namespace os {

namespace {

Error last_error() {
  return {GetLastError()};
}

}  // namespace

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

}  // namespace os
