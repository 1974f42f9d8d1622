#include "support.h"

#include <fcntl.h>
#include <iconv.h>
#include <locale.h>
#include <poll.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <stdexcept>

extern char** environ;

namespace support {

namespace {

std::string env_or(const char* name, const std::string& fallback) {
  const char* value = std::getenv(name);
  return value && *value ? value : fallback;
}

struct Outputs {
  std::string out_path;
  std::string err_path;
};

std::map<pid_t, Outputs> running;
int run_count = 0;

}  // namespace

namespace {

// The folder of this test process, removed with everything in it when the process exits.
struct TempDir {
  std::string path;
  TempDir() {
    path = (std::filesystem::temp_directory_path() / "logtools-test-XXXXXX").string();
    if (!mkdtemp(path.data())) throw std::runtime_error("mkdtemp failed");
  }
  ~TempDir() {
    std::error_code ignored;
    std::filesystem::remove_all(path, ignored);
  }
};

}  // namespace

const std::string& temp_dir() {
  static const TempDir dir;
  return dir.path;
}

std::string fixture(const std::string& name, const std::string& bytes) {
  const std::string path = temp_dir() + "/" + name;
  std::ofstream(path, std::ios::binary) << bytes;
  return path;
}

std::string fixture_of_length(std::size_t length, char tag, const std::string& bytes) {
  const std::string dir = std::string(150, tag);
  std::filesystem::create_directories(temp_dir() + "/" + dir);
  const std::size_t name = length - temp_dir().size() - dir.size() - 2 - 4;
  return fixture(dir + "/" + std::string(name, tag) + ".log", bytes);
}

std::vector<std::string> made_locale(const std::string& source, const std::string& charmap,
                                     const std::string& locale_name) {
  // The folder of the test run's locales, which ctest makes once for a run of the suite
  // (tests/make_locale.cmake) and names in LOGTOOLS_TEST_LOCALES; else one of this process.
  const std::string dir = env_or("LOGTOOLS_TEST_LOCALES", temp_dir() + "/locales");
  const std::string name = locale_name.empty() ? source + "." + charmap : locale_name;
  if (!std::filesystem::exists(dir + "/" + name)) {
    std::filesystem::create_directories(dir);
    // Made under a name of this process and then renamed: tests that run side by side may
    // make the same locale, and none of them sees half of one.
    const std::string part = dir + "/.making-" + name + "-" + std::to_string(getpid());
    // SHIFT_JIS has a yen sign at 0x5C, which localedef warns of (and fails on) unless told.
    const std::string make =
        "localedef --no-warnings=ascii -i " + source + " -f " + charmap + " " + part;
    std::error_code ignored;
    if (std::system(make.c_str()) != 0) {
      std::filesystem::remove_all(part, ignored);
      throw std::runtime_error(make + " failed");
    }
    std::filesystem::rename(part, dir + "/" + name, ignored);
    std::filesystem::remove_all(part, ignored);  // where another test made it first
  }
  return {"LOCPATH=" + dir, "LC_ALL=" + name};
}

std::optional<std::vector<std::string>> locale_if_made(const std::string& source,
                                                       const std::string& charmap,
                                                       const std::string& name) {
  try {
    return made_locale(source, charmap, name);
  } catch (const std::runtime_error&) {
    return std::nullopt;
  }
}

std::string utf16(std::u16string_view units) {
  std::string bytes;
  for (const char16_t u : units) {
    bytes += static_cast<char>(u & 0xFF);
    bytes += static_cast<char>(u >> 8);
  }
  return bytes;
}

std::string converted(const std::string& utf8, const std::string& charset) {
  const iconv_t cd = iconv_open(charset.c_str(), "UTF-8");
  if (cd == reinterpret_cast<iconv_t>(-1)) throw std::runtime_error("no converter to " + charset);
  std::string out(utf8.size() * 4 + 16, '\0');
  char* in = const_cast<char*>(utf8.data());
  std::size_t in_left = utf8.size();
  char* to = out.data();
  std::size_t out_left = out.size();
  const bool whole = iconv(cd, &in, &in_left, &to, &out_left) != static_cast<std::size_t>(-1);
  iconv_close(cd);
  if (!whole) throw std::runtime_error("cannot convert to " + charset);
  out.resize(out.size() - out_left);
  return out;
}

std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream all;
  all << in.rdbuf();
  return all.str();
}

std::string wait_for_file(const std::string& path, int timeout_ms) {
  for (int waited = 0; waited < timeout_ms; waited += 20) {
    if (access(path.c_str(), F_OK) == 0) return read_file(path);
    timespec tick{0, 20 * 1000000L};
    nanosleep(&tick, nullptr);
  }
  return "";
}

std::string linesift_path() {
  return env_or("LINESIFT", LINESIFT_BUILT);
}
std::string hitjump_path() {
  return env_or("HITJUMP", HITJUMP_BUILT);
}
bool windows_build() {
  return linesift_path().ends_with(".exe");
}
bool messages_on_stdout() {
  return windows_build();
}

const std::string& messages(const Result& result) {
  return messages_on_stdout() ? result.out : result.err;
}

bool translated_build() {
  return !windows_build() && std::filesystem::exists(LOGTOOLS_JAPANESE_CATALOGUE);
}

std::string system_reason(int code, const std::vector<std::string>& env) {
  std::string name = "C.UTF-8", locpath;
  for (const std::string& entry : env) {
    if (entry.starts_with("LC_ALL=")) name = entry.substr(7);
    if (entry.starts_with("LOCPATH=")) locpath = entry.substr(8);
  }
  // Asked in a child process, in the environment the programs run in: newlocale reads LOCPATH
  // from the environment (and keeps what it makes of it for good), the C library's
  // translation LANGUAGE, which the programs run without.
  int pipe_ends[2];
  if (pipe(pipe_ends) != 0) throw std::runtime_error("pipe failed");
  const pid_t pid = fork();
  if (pid < 0) throw std::runtime_error("fork failed");
  if (pid == 0) {
    close(pipe_ends[0]);
    if (locpath.empty())
      unsetenv("LOCPATH");
    else
      setenv("LOCPATH", locpath.c_str(), 1);
    unsetenv("LANGUAGE");
    const locale_t locale = newlocale(LC_ALL_MASK, name.c_str(), nullptr);
    if (!locale) _exit(1);
    const char* reason = strerror_l(code, locale);
    const bool written = write(pipe_ends[1], reason, std::strlen(reason)) ==
                         static_cast<ssize_t>(std::strlen(reason));
    _exit(written ? 0 : 1);
  }
  close(pipe_ends[1]);
  std::string reason;
  char buffer[256];
  for (ssize_t n; (n = read(pipe_ends[0], buffer, sizeof buffer)) > 0;)
    reason.append(buffer, static_cast<std::size_t>(n));
  close(pipe_ends[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
    throw std::runtime_error("no reason in the locale " + name);
  return reason;
}

bool under_qemu() {
  return env_or("TEST_RUNNER", "").find("qemu") != std::string::npos;
}

std::string as_written(const std::string& bytes) {
  if (!windows_build()) return bytes;
  std::string crlf;
  for (char c : bytes) {
    if (c == '\n') crlf += '\r';
    crlf += c;
  }
  return crlf;
}

std::string text(std::string lines) {
  if (!windows_build()) return lines;
  for (std::size_t at = 0; (at = lines.find("\r\n", at)) != std::string::npos;) lines.erase(at, 1);
  return as_written(lines);
}

bool runs_directly() {
  return env_or("TEST_RUNNER", "").empty();
}

bool sanitized_build() {
  return std::getenv("LOGTOOLS_SANITIZED") != nullptr;
}

pid_t start(const std::string& program, const std::vector<std::string>& args,
            const Options& options) {
  std::vector<std::string> argv;
  const std::string runner = env_or("TEST_RUNNER", "");
  if (!runner.empty() && !options.host) argv.push_back(runner);
  argv.push_back(program);
  argv.insert(argv.end(), args.begin(), args.end());

  // The caller's locale (and the language list LANGUAGE) never reaches the native programs:
  // they run in C.UTF-8 unless the test names a locale, and write lines as stored (as the
  // Windows programs write them into a pipe) unless the test sets LINESIFT_OUTPUT=, empty,
  // for lines in the locale's character set. An entry of the test's replaces an inherited one
  // of the same name.
  std::vector<std::string> wanted = options.env;
  if (runner.empty()) wanted.insert(wanted.begin(), {"LC_ALL=C.UTF-8", "LINESIFT_OUTPUT=bytes"});
  // Nor do the caller's settings: the user's settings folder is an empty one of the test
  // run's, and so is the system's (which a build with the tests takes from
  // LOGTOOLS_TEST_SYSCONFDIR), unless the test names one.
  wanted.insert(wanted.begin(), "XDG_CONFIG_HOME=" + temp_dir() + "/no-settings-here");
  wanted.insert(wanted.begin(),
                "LOGTOOLS_TEST_SYSCONFDIR=" + temp_dir() + "/no-system-settings-here");
  auto name_of = [](const std::string& entry) { return entry.substr(0, entry.find('=')); };
  auto replaced = [&](const std::string& entry) {
    const std::string name = name_of(entry);
    if (runner.empty() && (name == "LANG" || name == "LANGUAGE" || name.starts_with("LC_")))
      return true;
    for (const std::string& w : wanted)
      if (name_of(w) == name) return true;
    return false;
  };
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e)
    if (!replaced(*e)) env.emplace_back(*e);
  for (const std::string& w : wanted) {
    std::erase_if(env, [&](const std::string& e) { return name_of(e) == name_of(w); });
    env.push_back(w);
  }

  std::vector<char*> argp, envp;
  for (std::string& a : argv) argp.push_back(a.data());
  for (std::string& e : env) envp.push_back(e.data());
  argp.push_back(nullptr);
  envp.push_back(nullptr);

  const std::string stem = temp_dir() + "/run" + std::to_string(++run_count);
  Outputs outputs{options.stdout_path.empty() ? stem + ".out" : options.stdout_path, stem + ".err"};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, options.stdin_path.c_str(), O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, outputs.out_path.c_str(),
                                   O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&actions, 2, outputs.err_path.c_str(),
                                   O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (!options.cwd.empty()) posix_spawn_file_actions_addchdir_np(&actions, options.cwd.c_str());
  pid_t pid = 0;
  const int rc = posix_spawnp(&pid, argp[0], &actions, nullptr, argp.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) throw std::runtime_error("cannot start " + argv[0] + ": " + std::strerror(rc));
  running[pid] = outputs;
  return pid;
}

// Waits up to timeout_ms for the process to end: on its process descriptor where the system
// gives one, which wakes as it ends; else by looking every 10 ms.
pid_t wait_for_end(pid_t pid, int& wstatus, int timeout_ms) {
  const int descriptor = static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
  if (descriptor >= 0) {
    pollfd ended{descriptor, POLLIN, 0};
    while (poll(&ended, 1, timeout_ms) < 0 && errno == EINTR) {
    }
    close(descriptor);
    return waitpid(pid, &wstatus, WNOHANG);
  }
  pid_t done = 0;
  for (int waited = 0; (done = waitpid(pid, &wstatus, WNOHANG)) == 0 && waited < timeout_ms;
       waited += 10) {
    timespec tick{0, 10 * 1000000L};
    nanosleep(&tick, nullptr);
  }
  return done;
}

Result finish(pid_t pid, int timeout_ms) {
  int wstatus = 0;
  const pid_t done = wait_for_end(pid, wstatus, timeout_ms);
  Result result{};
  if (done == 0) {
    kill(pid, SIGKILL);
    waitpid(pid, &wstatus, 0);
    result.status = -1;
  } else {
    result.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : 128 + WTERMSIG(wstatus);
  }
  const Outputs outputs = running[pid];
  running.erase(pid);
  // Standard output sent elsewhere by the caller (such as /dev/full, or a pipe the caller
  // reads) is not read back.
  if (outputs.out_path.starts_with(temp_dir()) &&
      std::filesystem::is_regular_file(outputs.out_path))
    result.out = read_file(outputs.out_path);
  result.err = read_file(outputs.err_path);
  return result;
}

namespace {

// Under load, Wine now and then fails to start a program at all: status 1 and nothing on
// standard output, which hitjump never gives. Such a run is run once more; a program that
// did run gives the same answer again.
bool not_started_by_wine(const Result& result, const Options& options) {
  const bool under_wine = env_or("TEST_RUNNER", "") == "wine" && !options.host;
  return under_wine && options.stdout_path.empty() && result.status == 1 && result.out.empty();
}

}  // namespace

Result run(const std::string& program, const std::vector<std::string>& args,
           const Options& options) {
  Result result = finish(start(program, args, options));
  if (not_started_by_wine(result, options)) result = finish(start(program, args, options));
  return result;
}

std::vector<Result> run_side_by_side(const std::vector<Run>& runs) {
  std::vector<pid_t> started;
  for (const Run& r : runs) started.push_back(start(r.program, r.args, r.options));
  std::vector<Result> results;
  for (std::size_t i = 0; i < runs.size(); ++i) {
    results.push_back(finish(started[i]));
    if (not_started_by_wine(results[i], runs[i].options))
      results[i] = run(runs[i].program, runs[i].args, runs[i].options);
  }
  return results;
}

}  // namespace support
