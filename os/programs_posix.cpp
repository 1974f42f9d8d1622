// POSIX backend, the programs this program starts: the command, which runs on by itself, and
// the terminal editor, which is waited for. Neither goes through a shell.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <string>

#include "os/os.h"
#include "text/command_line.h"

extern char** environ;

namespace os {

NativeString environment_variable(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : std::string();
}

std::optional<NativeString> environment_value(NativeView name) {
  const char* value = std::getenv(std::string(name).c_str());
  return value ? std::optional<NativeString>(value) : std::nullopt;
}

// Templates are started by their words, and no shell reads them.
const bool environment_in_templates = false;

// Programs are found on PATH; no register names them.
const bool registered_programs = false;

RegisteredProgram registered_program(std::span<const NativeString> names) {
  return {names.size(), {}};
}

bool program_on_path(NativeView name) {
  auto runnable = [](const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
           ::access(path.c_str(), X_OK) == 0;
  };
  if (name.find('/') != NativeView::npos) return runnable(std::string(name));
  // posix_spawnp's search: each folder of PATH in turn (an empty one is the current folder),
  // or the system's default where PATH is unset.
  const char* path = std::getenv("PATH");
  const std::string_view folders = path ? path : "/bin:/usr/bin";
  for (std::size_t start = 0;;) {
    const std::size_t end = std::min(folders.find(':', start), folders.size());
    const std::string_view folder = folders.substr(start, end - start);
    if (runnable((folder.empty() ? std::string(".") : std::string(folder)) + "/" +
                 std::string(name)))
      return true;
    if (end == folders.size()) return false;
    start = end + 1;
  }
}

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
      text::command_words(command.pattern, command.path, command.line, system_char_rule());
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

const bool terminal_editors = true;

bool standard_streams_are_terminals() {
  return ::isatty(0) == 1 && ::isatty(1) == 1;
}

bool run_in_terminal(const std::vector<NativeString>& words, Ending& ending, Error& error) {
  if (words.empty()) {
    error = {ENOENT};
    return false;
  }
  std::vector<char*> argv;
  for (const std::string& word : words) argv.push_back(const_cast<char*>(word.c_str()));
  argv.push_back(nullptr);

  // As system() does: while the program runs, an interrupt or a quit typed at the terminal
  // reaches it (it is in this program's process group, the terminal's foreground) and not
  // this program, which waits; the program gets them as this program had them.
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  struct sigaction old_interrupt {
  }, old_quit{};
  ::sigaction(SIGINT, &ignore, &old_interrupt);
  ::sigaction(SIGQUIT, &ignore, &old_quit);
  sigset_t defaults;
  sigemptyset(&defaults);
  if (old_interrupt.sa_handler != SIG_IGN) sigaddset(&defaults, SIGINT);
  if (old_quit.sa_handler != SIG_IGN) sigaddset(&defaults, SIGQUIT);
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  posix_spawnattr_setsigdefault(&attr, &defaults);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGDEF);
  pid_t pid = 0;
  const int rc = posix_spawnp(&pid, argv[0], nullptr, &attr, argv.data(), environ);
  posix_spawnattr_destroy(&attr);
  bool ran = rc == 0;
  if (!ran) error = {static_cast<unsigned long>(rc)};
  int status = 0;
  while (ran && ::waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) {
      error = {static_cast<unsigned long>(errno)};
      ran = false;
    }
  }
  ::sigaction(SIGINT, &old_interrupt, nullptr);
  ::sigaction(SIGQUIT, &old_quit, nullptr);
  if (ran)
    ending =
        WIFEXITED(status) ? Ending{true, WEXITSTATUS(status)} : Ending{false, WTERMSIG(status)};
  return ran;
}

std::string describe_signal(int signal) {
  const char* name = ::strsignal(signal);
  return name ? name : "signal " + std::to_string(signal);
}

}  // namespace os
