// Win32 backend, the programs that installers register under App Paths, where hitjump finds
// an editor. The registry calls come from advapi32, loaded only when hitjump looks there: a
// run that finds its hitjump.ini, and linesift, never load it (nor the sechost and ucrtbase
// that it loads in turn, as much again as a start-up loads).
#include <windows.h>

#include <span>
#include <string>

#include "os/os.h"

namespace os {

namespace {

constexpr wchar_t app_paths[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\App Paths\\";

struct RegistryCalls {
  decltype(&RegOpenKeyExW) open;
  decltype(&RegGetValueW) get_value;
  decltype(&RegCloseKey) close;
};

template <class Function>
Function function_at(HMODULE library, const char* name) {
  // Through the one function type that any other is cast to and from without a warning.
  return reinterpret_cast<Function>(reinterpret_cast<void (*)()>(GetProcAddress(library, name)));
}

// advapi32 from the system's folder, whatever lies beside the program; false where it or one of
// the calls is missing.
bool load_registry_calls(RegistryCalls& calls) {
  const HMODULE advapi32 = LoadLibraryExW(L"advapi32.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
  if (!advapi32) return false;
  calls = {function_at<decltype(&RegOpenKeyExW)>(advapi32, "RegOpenKeyExW"),
           function_at<decltype(&RegGetValueW)>(advapi32, "RegGetValueW"),
           function_at<decltype(&RegCloseKey)>(advapi32, "RegCloseKey")};
  return calls.open && calls.get_value && calls.close;
}

// The default value of the key as text: REG_SZ, or REG_EXPAND_SZ expanded (RegGetValueW does
// both and ends the text with a zero); empty when there is none.
std::wstring default_text(const RegistryCalls& calls, HKEY key) {
  std::wstring value;
  for (;;) {
    DWORD bytes = 0;
    if (calls.get_value(key, nullptr, nullptr, RRF_RT_REG_SZ, nullptr, nullptr, &bytes) !=
        ERROR_SUCCESS)
      return {};
    value.assign(bytes / sizeof(wchar_t) + 1, L'\0');
    bytes = static_cast<DWORD>(value.size() * sizeof(wchar_t));
    const LSTATUS status =
        calls.get_value(key, nullptr, nullptr, RRF_RT_REG_SZ, nullptr, value.data(), &bytes);
    // The value may have grown between the two calls: asked again.
    if (status == ERROR_MORE_DATA) continue;
    if (status != ERROR_SUCCESS) return {};
    value.resize(value.find(L'\0'));
    return value;
  }
}

// The path that the App Paths key of name under root, in view (0, or KEY_WOW64_64KEY or
// KEY_WOW64_32KEY for the machine's), gives, without the quotes some installers put around
// it; empty when there is none.
std::wstring app_path(const RegistryCalls& calls, HKEY root, REGSAM view, NativeView name) {
  const std::wstring subkey = app_paths + std::wstring(name);
  HKEY key = nullptr;
  if (calls.open(root, subkey.c_str(), 0, KEY_QUERY_VALUE | view, &key) != ERROR_SUCCESS)
    return {};
  std::wstring path = default_text(calls, key);
  calls.close(key);
  if (path.size() >= 2 && path.front() == L'"' && path.back() == L'"')
    path = path.substr(1, path.size() - 2);
  return path;
}

// A file is there: a key left behind by a program since removed names none.
bool file_there(const std::wstring& path) {
  const DWORD attributes = GetFileAttributesW(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

}  // namespace

const bool registered_programs = true;

RegisteredProgram registered_program(std::span<const NativeString> names) {
  RegistryCalls calls;
  if (!load_registry_calls(calls)) return {names.size(), {}};
  // The user's register, then the machine's, where a program is registered in the view of its
  // own kind, 64-bit or 32-bit.
  static constexpr REGSAM user_views[] = {0};
  static constexpr REGSAM machine_views[] = {KEY_WOW64_64KEY, KEY_WOW64_32KEY};
  const struct {
    HKEY root;
    std::span<const REGSAM> views;
  } registers[] = {{HKEY_CURRENT_USER, user_views}, {HKEY_LOCAL_MACHINE, machine_views}};
  for (const auto& where : registers) {
    for (std::size_t i = 0; i < names.size(); ++i) {
      for (const REGSAM view : where.views) {
        std::wstring path = app_path(calls, where.root, view, names[i]);
        if (!path.empty() && file_there(path)) return {i, std::move(path)};
      }
    }
  }
  return {names.size(), {}};
}

}  // namespace os
