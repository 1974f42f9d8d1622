// Runs the built programs on fixtures in a temporary folder and captures what they write.
#pragma once

#include <sys/types.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace support {

struct Result {
  std::string out;
  std::string err;
  int status;  // the exit status, or 128 + the signal that ended the program
};

struct Options {
  // NAME=value entries added to the environment. Programs run in C.UTF-8 (natively), writing
  // lines as stored (LINESIFT_OUTPUT=bytes; LINESIFT_OUTPUT= writes them in the locale's
  // character set), and with
  // empty folders as the user's and the system's settings folders (XDG_CONFIG_HOME,
  // LOGTOOLS_TEST_SYSCONFDIR) unless these say otherwise.
  std::vector<std::string> env{};
  std::string stdin_path = "/dev/null";
  // Where standard output goes, not read back; a temporary file when empty.
  std::string stdout_path{};
  // The folder the program starts in; the caller's when empty.
  std::string cwd{};
  // A program of the build machine, such as /bin/sh: started without TEST_RUNNER.
  bool host = false;
};

// The folder all fixtures of this test run live in, made on first use.
const std::string& temp_dir();
std::string fixture(const std::string& name, const std::string& bytes);
// A fixture whose path is exactly length characters long, in a folder named with tag (one
// letter, repeated) made for it: over Windows' MAX_PATH of 260 characters for a length of 300.
std::string fixture_of_length(std::size_t length, char tag, const std::string& bytes);
// Environment entries for the native programs to run in a locale that localedef makes for
// this test run from a locale source and a character map, such as ja_JP and WINDOWS-31J,
// named source.charmap unless a name is given (ja_JP.SJIS for ja_JP and SHIFT_JIS).
std::vector<std::string> made_locale(const std::string& source, const std::string& charmap,
                                     const std::string& name = "");
// The same, or nothing where localedef cannot make that locale here (no locale sources).
std::optional<std::vector<std::string>> locale_if_made(const std::string& source,
                                                       const std::string& charmap,
                                                       const std::string& name = "");
// UTF-16LE bytes of text given as code units.
std::string utf16(std::u16string_view units);
// UTF-8 text in another character set, as iconv converts it.
std::string converted(const std::string& utf8, const std::string& charset);
std::string read_file(const std::string& path);
// Waits up to timeout_ms for a file that another process writes; empty when none came.
std::string wait_for_file(const std::string& path, int timeout_ms = 10000);

// The programs under test. LINESIFT and HITJUMP in the environment name other builds,
// and TEST_RUNNER (such as "wine") a program that runs them.
std::string linesift_path();
std::string hitjump_path();
bool windows_build();
// Where the programs write their messages (a wrong call, a file that cannot be opened, the
// settings file, the command): the Windows build on standard output, where its callers read
// them; the Linux build on standard error, so that standard output holds only data.
bool messages_on_stdout();
// What a run wrote where its messages go.
const std::string& messages(const Result& result);
// The Linux programs have their translations: the build made its catalogues with msgfmt.
bool translated_build();
// The system's reason for the error number code in the locale that env names (LC_ALL, and
// LOCPATH for a locale of this test run; C.UTF-8 when it names none), as the C library gives
// it to the Linux programs: translated, in the locale's character set.
std::string system_reason(int code, const std::vector<std::string>& env = {});
// The programs run directly, without TEST_RUNNER: a test may wrap them in a shell, strace or
// resource limits of this system.
bool runs_directly();
// The programs are built with sanitizers (LOGTOOLS_SANITIZED is set): they need a large
// address space and make system calls of their own, which some fault tests cannot allow for.
bool sanitized_build();
// The programs run under qemu-user: TEST_RUNNER names qemu (such as qemu-aarch64).
bool under_qemu();
// Lines as a text stream writes them: on the Windows build, read CR LF and LF both go out as
// CR LF.
std::string text(std::string lines);
// Bytes as a text stream writes them: on the Windows build each LF goes out as CR LF.
std::string as_written(const std::string& bytes);

pid_t start(const std::string& program, const std::vector<std::string>& args,
            const Options& options);
// Waits for the program and collects its output. The result's status is -1 when it had not
// ended after timeout_ms.
Result finish(pid_t pid, int timeout_ms = 60000);
Result run(const std::string& program, const std::vector<std::string>& args,
           const Options& options = {});

// Programs started all at once and then waited for, each with its result: for tables of runs
// that mostly wait (hitjump pauses after it starts a command). Runs that write to the same
// place must not go side by side.
struct Run {
  std::string program;
  std::vector<std::string> args;
  Options options{};
};
std::vector<Result> run_side_by_side(const std::vector<Run>& runs);

}  // namespace support
