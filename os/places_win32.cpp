// Win32 backend, where the program and its settings are: the running program's path; no user
// or system settings folder.
#include <windows.h>

#include <string>

#include "os/os.h"

namespace os {

NativeString executable_path() {
  std::wstring exe(32768, L'\0');
  exe.resize(GetModuleFileNameW(nullptr, exe.data(), 32768));
  return exe;
}

text::LeadBytes path_lead_bytes() {
  return system_char_rule().lead;
}

NativeString user_config_dir() {
  return {};
}

NativeString system_config_dir() {
  return {};
}

}  // namespace os
