// POSIX backend, the programs this program starts: the command, which runs on by itself,
// without a shell.
#include <fcntl.h>
#include <spawn.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <string>

#include "os/os.h"
#include "text/command_line.h"

extern char** environ;

namespace os {

NativeString command_path(NativeView path) {
  return text::command_path(path);
}

std::size_t command_limit() {
  const long arg_max = ::sysconf(_SC_ARG_MAX);
  return static_cast<std::size_t>(arg_max > 0 ? arg_max : _POSIX_ARG_MAX);
}

Started start_command(const Command& command, Error& error) {
  // Split first, filled in second: no byte of the path is read as a blank, a quote or a
  // backslash.
  const std::vector<std::string> words =
      text::command_words(command.pattern, command.path, command.line, system_lead_bytes());
  if (words.empty()) {
    error = {ENOENT};
    return Started::failed;
  }
  std::vector<char*> argv;
  for (const std::string& word : words) argv.push_back(const_cast<char*>(word.c_str()));
  argv.push_back(nullptr);

  // No shell: the arguments go to the program as they are. The program gets a session of
  // its own and /dev/null for its standard streams, so it outlives hitjump and holds no
  // pipe of hitjump's caller open.
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSID);
  pid_t pid = 0;
  const int rc = posix_spawnp(&pid, argv[0], &actions, &attr, argv.data(), environ);
  posix_spawnattr_destroy(&attr);
  posix_spawn_file_actions_destroy(&actions);
  if (rc == 0) return Started::started;
  // The arguments, or one of them, are more than the system takes.
  if (rc == E2BIG) return Started::too_long;
  error = {static_cast<unsigned long>(rc)};
  return Started::failed;
}

}  // namespace os
