// Win32 backend, the console: whether standard output is one, and wide text written to it
// whole with WriteConsoleW, whatever its code page.
#include <io.h>
#include <windows.h>

#include <cstring>
#include <string>

#include "os/os.h"

namespace os {

namespace {

Error last_error() {
  return {GetLastError()};
}

HANDLE stdout_handle() {
  return reinterpret_cast<HANDLE>(_get_osfhandle(1));
}

// Writes units whole to the console out.
bool write_console_wide(HANDLE out, const wchar_t* units, std::size_t count, Error& error) {
  for (std::size_t at = 0; at < count;) {
    const DWORD chunk = count - at > 0x4000 ? 0x4000 : static_cast<DWORD>(count - at);
    DWORD written = 0;
    if (!WriteConsoleW(out, units + at, chunk, &written, nullptr)) {
      error = last_error();
      return false;
    }
    if (written == 0) {
      error = {ERROR_WRITE_FAULT};
      return false;
    }
    at += written;
  }
  return true;
}

// Writes wide text whole to the console out, a line feed as CR LF as the text stream writes it.
template <class Unit>
bool write_console_units(HANDLE out, std::basic_string_view<Unit> text, Error& error) {
  std::wstring lines;
  for (const Unit c : text) {
    if (c == '\n') lines += L'\r';
    lines += static_cast<wchar_t>(c);
  }
  return write_console_wide(out, lines.data(), lines.size(), error);
}

}  // namespace

bool stdout_is_console() {
  const HANDLE out = stdout_handle();
  DWORD mode = 0;
  return out != INVALID_HANDLE_VALUE && GetConsoleMode(out, &mode);
}

bool write_console(std::u16string_view text, Error& error) {
  return write_console_units(stdout_handle(), text, error);
}

bool write_terminal(std::string_view text, Error& error) {
  // Copied into units of their own: text's bytes need not stand at a unit's alignment.
  std::wstring units(text.size() / 2, L'\0');
  std::memcpy(units.data(), text.data(), units.size() * sizeof(wchar_t));
  return write_console_wide(stdout_handle(), units.data(), units.size(), error);
}

bool write_stdout_native(NativeView text, Error& error) {
  // A console shows every character: the wide text goes to it whole.
  if (!stdout_is_console()) return write_stdout(to_code_page(text), error);
  return write_console_units(stdout_handle(), text, error);
}

}  // namespace os
