// POSIX backend, where the program and its settings are: the running program's path, the
// user's settings folder and the system's.
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "os/os.h"

namespace os {

NativeString executable_path() {
  // readlink cuts a path that does not fit: read again with more room until it fits.
  std::string path(256, '\0');
  for (;;) {
    const ssize_t n = ::readlink("/proc/self/exe", path.data(), path.size());
    if (n <= 0) return std::string();
    if (static_cast<std::size_t>(n) < path.size()) {
      path.resize(static_cast<std::size_t>(n));
      return path;
    }
    path.resize(path.size() * 2);
  }
}

text::LeadBytes path_lead_bytes() {
  return text::LeadBytes{};
}

NativeString user_config_dir() {
  const char* config_home = std::getenv("XDG_CONFIG_HOME");
  if (config_home && *config_home) return config_home;
  const char* home = std::getenv("HOME");
  return home && *home ? std::string(home) + "/.config" : std::string();
}

NativeString system_config_dir() {
  return LOGTOOLS_SYSCONFDIR;
}

}  // namespace os
