// POSIX backend, where the program and its settings are: the running program's path, the
// user's settings folder by the XDG rules, and the system's.
#include <sys/types.h>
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
  // The XDG rules take an absolute path only: a relative one is ignored, as if unset.
  const char* config_home = std::getenv("XDG_CONFIG_HOME");
  if (config_home && config_home[0] == '/') return config_home;
  const char* home = std::getenv("HOME");
  return home && *home ? std::string(home) + "/.config" : std::string();
}

NativeString system_config_dir() {
#ifdef LOGTOOLS_TEST_SYSCONFDIR
  const char* test_dir = std::getenv("LOGTOOLS_TEST_SYSCONFDIR");
  if (test_dir && *test_dir) return test_dir;
#endif
  return LOGTOOLS_SYSCONFDIR;
}

}  // namespace os
