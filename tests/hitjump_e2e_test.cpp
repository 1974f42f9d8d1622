// hitjump run from outside: each case runs a copy of the program in a folder of its own
// with its own hitjump.ini, and a recorder script as the command shows what was started.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "guessed_encodings.h"
#include "multibyte_locales.h"
#include "support.h"

namespace {

namespace fs = std::filesystem;
using support::text;

const std::string usage = "[usage] hitjump path#keyword\n";

// What hitjump writes for a file that it cannot open: on Linux the path and the system's
// reason (English where the programs run by default); on Windows "not found PATH", the path
// as the code page shows it.
std::string cannot_open(const std::string& path, const std::string& reason,
                        const std::string& shown = "") {
  if (support::windows_build()) return text("not found " + (shown.empty() ? path : shown) + "\n");
  return "hitjump: " + path + ": " + reason + "\n";
}

// The messages of a run that found no hitjump.ini: on Linux the places named, then
// "not found hitjump.ini", both on standard error; on Windows the message alone.
bool ends_without_settings(const support::Result& r) {
  const std::string& messages = support::messages(r);
  return messages.ends_with(text("not found hitjump.ini\n")) &&
         (support::messages_on_stdout()
              ? r.out == text("not found hitjump.ini\n")
              : r.out.empty() && r.err.starts_with("hitjump: no hitjump.ini in "));
}

// A folder with a copy of hitjump, an optional hitjump.ini and a recorder that writes its
// arguments, each in brackets, to record.out in the same folder.
struct Install {
  std::string dir;
  std::string program;
  std::string recorder;
  std::string record() const { return support::wait_for_file(dir + "/record.out"); }
};

Install install(const std::string& name, const std::string* settings) {
  Install in;
  in.dir = support::temp_dir() + "/" + name;
  fs::create_directories(in.dir);
  const fs::path built = support::hitjump_path();
  in.program = in.dir + "/" + built.filename().string();
  fs::copy_file(built, in.program, fs::copy_options::overwrite_existing);
  if (settings) support::fixture(name + "/hitjump.ini", *settings);
  if (support::windows_build()) {
    // recorder.exe is built beside the Windows programs.
    in.recorder = in.dir + "/rec.exe";
    fs::copy_file(built.parent_path() / "recorder.exe", in.recorder,
                  fs::copy_options::overwrite_existing);
    return in;
  }
  in.recorder = in.dir + "/rec";
  support::fixture(name + "/rec",
                   "#!/bin/sh\n"
                   "d=$(dirname \"$0\")\n"
                   "for a in \"$@\"; do printf '[%s]' \"$a\"; done > \"$d/record.tmp\"\n"
                   "mv \"$d/record.tmp\" \"$d/record.out\"\n");
  fs::permissions(in.recorder, fs::perms::owner_all);
  return in;
}

Install install_with(const std::string& name, const std::string& settings) {
  return install(name, &settings);
}

support::Result jump(const Install& in, const std::vector<std::string>& args,
                     const support::Options& options = {}) {
  return support::run(in.program, args, options);
}

const std::string log_text = "alpha\nbeta key\ngamma key\n";

// A table of searches, each run by a hitjump of its own folder whose command is the recorder
// with the line, all side by side: each ends with status 0 and opens its line.
struct LineRun {
  std::string name;  // the folder, and the case in a failure
  std::string path;
  std::string keyword;
  std::vector<std::string> env;
  std::int64_t line;
};

void expect_lines_side_by_side(const std::vector<LineRun>& table) {
  std::vector<Install> installs;
  std::vector<support::Run> runs;
  for (const LineRun& r : table) {
    installs.push_back(install(r.name, nullptr));
    support::fixture(r.name + "/hitjump.ini", installs.back().recorder + " %d");
    runs.push_back({installs.back().program, {r.path + "#" + r.keyword}, {.env = r.env}});
  }
  const std::vector<support::Result> results = support::run_side_by_side(runs);
  for (std::size_t i = 0; i < table.size(); ++i) {
    EXPECT_EQ(results[i].status, 0) << table[i].name << " " << results[i].err;
    EXPECT_EQ(installs[i].record(), "[" + std::to_string(table[i].line) + "]") << table[i].name;
  }
}


TEST(HitjumpCommandLine, UsageAfterThePause) {
  const Install in = install("usage", nullptr);
  const std::vector<std::vector<std::string>> wrong = {{}, {"a#b", "c"}, {"no-hash"}};
  for (const auto& args : wrong) {
    const auto started = std::chrono::steady_clock::now();
    const auto r = jump(in, args);
    const auto elapsed = std::chrono::steady_clock::now() - started;
    EXPECT_EQ(support::messages(r), text(usage));
    if (!support::messages_on_stdout()) {
      EXPECT_EQ(r.out, "");
    }
    EXPECT_EQ(r.status, 2);
    EXPECT_GE(elapsed, std::chrono::milliseconds(450));
  }
}

TEST(HitjumpCommandLine, MissingFileAndMissingOrEmptySettings) {
  const std::string log = support::fixture("hj.log", log_text);
  const Install none = install("no-settings", nullptr);
  auto r = jump(none, {log + "#key"});
  EXPECT_TRUE(ends_without_settings(r)) << r.out << r.err;
  EXPECT_EQ(r.status, 4);

  const std::string missing = support::temp_dir() + "/missing.log";
  r = jump(none, {missing + "#key"});
  EXPECT_EQ(support::messages(r), cannot_open(missing, "No such file or directory"));
  if (!support::messages_on_stdout()) {
    EXPECT_EQ(r.out, "");
  }
  EXPECT_EQ(r.status, 3);

  const Install empty = install_with("empty-settings", "");
  r = jump(empty, {log + "#key"});
  EXPECT_EQ(support::messages(r), text("no command in hitjump.ini\n"));
  if (!support::messages_on_stdout()) {
    EXPECT_EQ(r.out, "");
  }
  EXPECT_EQ(r.status, 4);
  EXPECT_FALSE(fs::exists(empty.dir + "/record.out"));
}

// A locale whose codeset is code page 932, made for this test run.
std::vector<std::string> cp932_locale() {
  return support::made_locale("ja_JP", "WINDOWS-31J");
}

// hitjump.ini is taken from the first place that opens: beside the program, the user's
// settings folder ($XDG_CONFIG_HOME, or ~/.config where that is unset or empty), the system's.
TEST(HitjumpSettings, LookedForBesideTheProgramThenInTheUsersFolder) {
  if (support::windows_build()) GTEST_SKIP() << "Windows looks beside the program only";
  const std::string log = support::fixture("places.log", log_text);
  const Install in = install("places", nullptr);
  const std::string xdg = support::temp_dir() + "/xdg";
  const std::string home = support::temp_dir() + "/home";
  support::fixture("places/rec-xdg", "#!/bin/sh\necho xdg $@ > \"$(dirname \"$0\")/record.out\"\n");
  support::fixture("places/rec-home", "#!/bin/sh\necho home $@ > \"$(dirname \"$0\")/record.out\"\n");
  fs::permissions(in.dir + "/rec-xdg", fs::perms::owner_all);
  fs::permissions(in.dir + "/rec-home", fs::perms::owner_all);
  fs::create_directories(xdg + "/hitjump");
  fs::create_directories(home + "/.config/hitjump");
  support::fixture("xdg/hitjump/hitjump.ini", in.dir + "/rec-xdg %d");
  support::fixture("home/.config/hitjump/hitjump.ini", in.dir + "/rec-home %d");

  const std::vector<std::string> with_xdg = {"XDG_CONFIG_HOME=" + xdg, "HOME=" + home};
  const std::vector<std::string> unset_xdg = {"XDG_CONFIG_HOME=", "HOME=" + home};
  auto r = jump(in, {log + "#gamma"}, {with_xdg});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(in.record(), "xdg 3\n");
  fs::remove(in.dir + "/record.out");
  r = jump(in, {log + "#gamma"}, {unset_xdg});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(in.record(), "home 3\n");
  fs::remove(in.dir + "/record.out");
  // Beside the program comes first.
  support::fixture("places/hitjump.ini", in.recorder + " %d");
  r = jump(in, {log + "#gamma"}, {with_xdg});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(in.record(), "[3]");
  fs::remove(in.dir + "/hitjump.ini");
  // None: the places, then the message, on standard error.
  fs::remove_all(home);
  r = jump(in, {log + "#gamma"}, {unset_xdg});
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.status, 4);
  EXPECT_EQ(r.err, "hitjump: no hitjump.ini in " + in.dir + "/hitjump.ini, " + home +
                       "/.config/hitjump/hitjump.ini or " + support::temp_dir() +
                       "/no-system-settings-here/hitjump.ini\n"
                       "not found hitjump.ini\n");
}

// The system's place comes last. A build with the tests takes it from
// LOGTOOLS_TEST_SYSCONFDIR, a folder of the test run's: /etc is neither read nor written.
TEST(HitjumpSettings, LookedForInTheSystemsFolderLast) {
  if (support::windows_build()) GTEST_SKIP() << "Windows looks beside the program only";
  const std::string log = support::fixture("system.log", log_text);
  const Install in = install("system-settings", nullptr);
  const std::string system = support::temp_dir() + "/system-etc";
  fs::create_directories(system);
  support::fixture("system-etc/hitjump.ini", in.recorder + " %d\n");
  const std::vector<std::string> env = {"LOGTOOLS_TEST_SYSCONFDIR=" + system};
  auto r = jump(in, {log + "#beta"}, {env});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(in.record(), "[2]");
  // The user's place comes before it.
  fs::remove(in.dir + "/record.out");
  const std::string xdg = support::temp_dir() + "/system-xdg";
  fs::create_directories(xdg + "/hitjump");
  support::fixture("system-xdg/hitjump/hitjump.ini", in.recorder + " user %d\n");
  r = jump(in, {log + "#beta"}, {{"LOGTOOLS_TEST_SYSCONFDIR=" + system, "XDG_CONFIG_HOME=" + xdg}});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(in.record(), "[user][2]");
}

// The XDG rules take an absolute XDG_CONFIG_HOME only: a relative one is ignored, as if it
// were unset, and ~/.config is looked in.
TEST(HitjumpSettings, ARelativeXdgConfigHomeIsIgnored) {
  if (support::windows_build()) GTEST_SKIP() << "Windows looks beside the program only";
  const std::string log = support::fixture("relative-xdg.log", log_text);
  const Install in = install("relative-xdg", nullptr);
  fs::create_directories(in.dir + "/rel/hitjump");
  support::fixture("relative-xdg/rel/hitjump/hitjump.ini", in.recorder + " relative %d\n");
  const std::string home = support::temp_dir() + "/relative-xdg-home";
  fs::create_directories(home + "/.config/hitjump");
  support::fixture("relative-xdg-home/.config/hitjump/hitjump.ini", in.recorder + " home %d\n");
  support::Options options{{"XDG_CONFIG_HOME=rel", "HOME=" + home}};
  options.cwd = in.dir;
  auto r = jump(in, {log + "#gamma"}, options);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(in.record(), "[home][3]");
  // --help names the place that is looked in.
  r = jump(in, {"--help"}, options);
  EXPECT_NE(r.out.find("  " + home + "/.config/hitjump/hitjump.ini\n"), std::string::npos) << r.out;
  EXPECT_EQ(r.out.find("rel/hitjump"), std::string::npos) << r.out;
}

// A hitjump.ini that is there but cannot be read ends the run: status 4 and a line naming it
// and the reason, rather than a search that goes on past it. It is tried as a user without
// access to it (root reads any file: the program then runs as nobody).
TEST(HitjumpSettings, AFileThatCannotBeReadEndsTheRun) {
  if (support::windows_build())
    GTEST_SKIP() << "Windows takes a hitjump.ini it cannot open for none: not found hitjump.ini";
  if (!support::runs_directly()) GTEST_SKIP() << "runs the program as another user";
  const bool root = geteuid() == 0;
  if (root && !fs::exists("/usr/bin/setpriv")) GTEST_SKIP() << "runs as root, without setpriv";
  const std::string log = support::fixture("unreadable.log", log_text);
  const Install in = install("unreadable", nullptr);
  const std::string xdg = support::temp_dir() + "/unreadable-xdg";
  fs::create_directories(xdg + "/hitjump");
  const std::string settings = support::fixture("unreadable-xdg/hitjump/hitjump.ini", "x %d\n");
  // Everything but the settings file is open to every user: as nobody, the program runs,
  // reads the log and starts the recorder, which writes beside itself.
  const fs::perms all = fs::perms::owner_all | fs::perms::group_all | fs::perms::others_all;
  const fs::perms read = fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read;
  const fs::perms saved = fs::status(support::temp_dir()).permissions();
  for (const std::string& dir : {support::temp_dir(), in.dir, xdg, xdg + "/hitjump"})
    fs::permissions(dir, all);
  fs::permissions(log, read);
  fs::permissions(settings, root ? fs::perms::owner_read : fs::perms::none);
  auto run_as_user = [&] {
    const support::Options options{{"XDG_CONFIG_HOME=" + xdg}};
    if (!root) return support::run(in.program, {log + "#gamma"}, options);
    return support::run("/usr/bin/setpriv",
                        {"--reuid=65534", "--regid=65534", "--clear-groups", "--", in.program,
                         log + "#gamma"},
                        {.env = options.env, .host = true});
  };
  auto r = run_as_user();
  EXPECT_EQ(r.status, 4);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "hitjump: cannot read " + settings + ": Permission denied\n");
  // A place before it that holds one is read, and the search stops there.
  support::fixture("unreadable/hitjump.ini", in.recorder + " %d\n");
  fs::permissions(in.dir + "/hitjump.ini", read);
  fs::permissions(in.recorder, all);
  r = run_as_user();
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(in.record(), "[3]");
  fs::permissions(support::temp_dir(), saved);
}

// Only a regular file is a settings file: a FIFO without a writer, a device or a directory in
// its place ends the run at once, even where a later place holds one.
TEST(HitjumpSettings, OnlyARegularFileIsASettingsFile) {
  if (support::windows_build()) GTEST_SKIP() << "FIFOs and devices are POSIX";
  const std::string log = support::fixture("not-regular.log", log_text);
  const std::string xdg = support::temp_dir() + "/not-regular-xdg";
  fs::create_directories(xdg + "/hitjump");
  support::fixture("not-regular-xdg/hitjump/hitjump.ini", "x %d\n");
  const support::Options options{{"XDG_CONFIG_HOME=" + xdg}};
  for (const char* kind : {"fifo", "device", "directory"}) {
    const Install in = install(std::string("not-regular-") + kind, nullptr);
    const std::string place = in.dir + "/hitjump.ini";
    if (kind == std::string("fifo")) {
      ASSERT_EQ(mkfifo(place.c_str(), 0600), 0);
    } else if (kind == std::string("device")) {
      fs::create_symlink("/dev/zero", place);
    } else {
      fs::create_directory(place);
    }
    const auto r = support::finish(support::start(in.program, {log + "#gamma"}, options), 20000);
    EXPECT_EQ(r.status, 4) << kind;
    EXPECT_EQ(r.err, "hitjump: cannot read " + place + ": not a regular file\n") << kind;
    EXPECT_EQ(r.out, "") << kind;
  }
}

// A template longer than the system takes is "command too long" as soon as that is sure: a
// settings file of one line of 1 GiB (sparse) is not read whole, and needs no memory for it.
TEST(HitjumpSettings, ATemplateTooLongIsNotReadWhole) {
  if (support::sanitized_build())
    GTEST_SKIP() << "sanitizers read files and map memory of their own";
  if (!support::runs_directly()) GTEST_SKIP() << "ulimit -v applies to the program itself";
  const std::string log = support::fixture("huge-template.log", log_text);
  const Install in = install_with("huge-template", "");
  fs::resize_file(in.dir + "/hitjump.ini", std::uintmax_t{1} << 30);
  const auto r = support::run(
      "bash", {"-c", "ulimit -v 200000; exec \"$0\" \"$1\"", in.program, log + "#gamma"});
  EXPECT_EQ(support::messages(r), text("command too long\n"));
  EXPECT_EQ(r.status, 5);
  fs::remove(in.dir + "/hitjump.ini");
}

// hitjump.ini as editors save it: in UTF-8 behind a byte-order mark (Windows editors write
// one), or in UTF-16LE behind FF FE (Notepad's "Unicode"), here with CR LF line ends and a
// program named in Japanese, 記録, which any code page may lack.
TEST(HitjumpSettings, SavedWithAByteOrderMarkOrInUtf16) {
  const std::string log = support::fixture("marks.log", log_text);
  const std::string name_utf8 = "\xE8\xA8\x98\xE9\x8C\xB2";  // 記録
  const std::u16string name_utf16 = u"\u8A18\u9332";
  auto utf16le = [](const std::u16string& units) {
    std::string bytes = "\xFF\xFE";
    for (const char16_t u : units)
      bytes += {static_cast<char>(u & 0xFF), static_cast<char>(u >> 8)};
    return bytes;
  };
  auto widened = [](const std::string& ascii) {
    return std::u16string(ascii.begin(), ascii.end());
  };
  for (const bool utf16 : {false, true}) {
    const std::string folder = utf16 ? "utf16-settings" : "utf8-mark";
    const Install in = install(folder, nullptr);
    // Windows starts a program in hitjump's folder by its name; Linux by its path.
    const std::string folder_part = support::windows_build() ? "" : in.dir + "/";
    const std::string suffix = support::windows_build() ? ".exe" : "";
    fs::copy_file(in.recorder, in.dir + "/" + name_utf8 + suffix);
    const std::string tail = " \"%s\" %d\r\nsecond line\r\n";
    support::fixture(folder + "/hitjump.ini",
                     utf16 ? utf16le(widened(folder_part) + name_utf16 + widened(suffix + tail))
                           : "\xEF\xBB\xBF" + folder_part + name_utf8 + suffix + tail);
    const auto r = jump(in, {log + "#gamma"});
    EXPECT_EQ(r.status, 0) << folder << ": " << r.err;
    // The echo in the code page: 記録 is 8B 4C 98 5E in code page 932.
    const std::string shown = support::windows_build() ? "\x8B\x4C\x98\x5E" : name_utf8;
    EXPECT_EQ(r.out, text(folder_part + shown + suffix + " \"" + log + "\" 3\r\n")) << folder;
    EXPECT_EQ(in.record(), "[" + log + "][3]") << folder;
  }
}

// Argument 0 is split at its last '/' byte, as the system reads a path: under Shift_JIS a
// folder name that ends in a lead byte does not hide the separator.
TEST(HitjumpSettings, TheProgramsFolderEndsAtItsLastSlashByte) {
  if (support::windows_build()) GTEST_SKIP() << "bash's exec -a sets argument 0";
  const std::string log = support::fixture("lead-folder.log", log_text);
  const Install in = install("lead-folder", nullptr);
  support::fixture("lead-folder/hitjump.ini", "/bin/false beside the running program\n");
  const std::string folder = in.dir + "/sub\x81";
  fs::create_directories(folder);
  support::fixture("lead-folder/sub\x81/hitjump.ini", in.recorder + " %d");
  support::Options options;
  options.env = cp932_locale();
  options.cwd = in.dir;
  // bash's exec -a sets argument 0; qemu-user passes on the one that QEMU_ARGV0 names.
  support::Result r;
  if (support::under_qemu()) {
    options.env.push_back("QEMU_ARGV0=sub\x81/hitjump");
    r = support::run(in.program, {log + "#gamma"}, options);
  } else {
    r = support::run("bash", {"-c", "exec -a \"$1\" \"$2\" \"$3\"", "-", "sub\x81/hitjump",
                              in.program, log + "#gamma"},
                     options);
  }
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(in.record(), "[3]");
}

TEST(HitjumpCommandLine, HelpWithoutThePause) {
  const Install in = install("help", nullptr);
  const auto started = std::chrono::steady_clock::now();
  const auto r = jump(in, {"--help"});
  const auto elapsed = std::chrono::steady_clock::now() - started;
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out.rfind(text("[usage] hitjump path#keyword\n"), 0), 0u) << r.out;
  EXPECT_NE(r.out.find("hitjump.ini"), std::string::npos) << r.out;
  if (!support::windows_build()) {
    EXPECT_NE(r.out.find(support::temp_dir() + "/no-settings-here/hitjump/hitjump.ini"),
              std::string::npos)
        << r.out;
    EXPECT_NE(r.out.find(support::temp_dir() + "/no-system-settings-here/hitjump.ini"),
              std::string::npos)
        << r.out;
  }
  // The editor started without a hitjump.ini, on Linux only.
  EXPECT_EQ(r.out.find("$VISUAL, else $EDITOR") != std::string::npos, !support::windows_build())
      << r.out;
  // The editors of the registry, on Windows only.
  EXPECT_EQ(r.out.find("sakura.exe, Hidemaru.exe,") != std::string::npos, support::windows_build())
      << r.out;
  EXPECT_LT(elapsed, std::chrono::milliseconds(450));
}

struct LineCase {
  const char* name;
  std::string file;
  std::string keyword;
  int line;
};

TEST(HitjumpSearch, LineOfTheFirstMatch) {
  const std::string a1023(1023, 'a');
  // Five blocks of 256 KiB, read ahead on a second thread where two processors are usable:
  // "key" only where the last block starts, cut by its edge.
  constexpr std::size_t block = 256 * 1024;
  std::string ahead;
  for (int i = 0; ahead.size() < 5 * block; ++i) ahead += "entry " + std::to_string(i) + "\r\n";
  ahead.resize(5 * block);
  const std::size_t key_at = 4 * block - 2;
  ahead.replace(key_at, 3, "key");
  const auto ahead_line = std::count(ahead.begin(), ahead.begin() + key_at, '\n') + 1;
  const std::vector<LineCase> cases = {
      {"second", log_text, "key", 2},
      {"absent", log_text, "nothing", 1},
      {"empty-keyword", log_text, "", 1},
      {"last-line-unterminated", "a\nb\nlast", "last", 3},
      {"case-distinguished", "KEY\nkey\n", "key", 2},
      // Lines end only at a line feed: a line of 1023 + 4 bytes is one line.
      {"long-line", "s\n" + a1023 + "key\nkey\n", "key", 2},
      {"after-a-5000-byte-line", "s\n" + std::string(5000, 'a') + "\nkey\n", "key", 3},
      // The keyword across byte 1023 of a line.
      {"across-byte-1023", "s\n" + std::string(1021, 'a') + "key\n", "key", 2},
      // A zero byte is text like any other: the keyword after it is found.
      {"after-zero-byte", std::string("x\na\0key\nkey\n", 12), "key", 2},
      {"after-zero-run", "x\n" + std::string(9000, '\0') + "boot key\nkey\n", "key", 2},
      // The lines of a file where linesift writes a long line whole.
      {"across-byte-4095", "first line\n" + std::string(4093, 'x') + "ERROR\nERROR\n", "ERROR", 2},
      {"read-ahead", ahead, "key", static_cast<int>(ahead_line)},
      // Read to the end, which is a block's end: the read after the last block finds nothing.
      {"read-ahead-absent", ahead, "nothing", 1},
  };
  std::vector<LineRun> table;
  for (const LineCase& c : cases)
    table.push_back({std::string("search-") + c.name,
                     support::fixture(std::string("line-") + c.name, c.file), c.keyword, {},
                     c.line});
  expect_lines_side_by_side(table);
}

TEST(HitjumpSearch, NoMatchAtATrailByteUnderCodePage932) {
  // 0x83 0x41 is one character whose second byte is 'A'; the first 'A' of its own is line 3.
  const std::string path = support::fixture("cp932.log", "\x83\x41\nB\nxA\n");
  const Install in = install("cp932", nullptr);
  support::fixture("cp932/hitjump.ini", in.recorder + " %d");
  support::Options options;
  if (!support::windows_build()) options.env = cp932_locale();
  EXPECT_EQ(jump(in, {path + "#A"}, options).status, 0);
  EXPECT_EQ(in.record(), "[3]");
}

TEST(HitjumpSearch, NoMatchAtATrailByteDeepInALineUnderCodePage932) {
  // 3000 bytes into the line, 0x83 0x41 is one character whose second byte is 'A'; the 'A'
  // after the line's 1500 characters of two bytes is the first 'A' of its own.
  std::string sjis;
  for (int i = 0; i < 1500; ++i) sjis += "\x83\x83";
  const std::string path = support::fixture(
      "sjis.log", "s\n" + sjis + "\x83\x41 x\n" + sjis + "A\n");
  const Install in = install("sjis", nullptr);
  support::fixture("sjis/hitjump.ini", in.recorder + " %d");
  support::Options options;
  if (!support::windows_build()) options.env = cp932_locale();
  EXPECT_EQ(jump(in, {path + "#A"}, options).status, 0);
  EXPECT_EQ(in.record(), "[3]");
}

// Under each multibyte locale that is not UTF-8, the keyword counts only where it begins a
// character of the locale's encoding: three- and four-byte characters included.
TEST(HitjumpSearch, TheLineWhereTheKeywordBeginsACharacterUnderEachMultibyteLocale) {
  if (support::windows_build()) GTEST_SKIP() << "Windows has its ANSI code page";
  // The C library that qemu-user runs lacks converters for these character sets.
  if (support::under_qemu()) GTEST_SKIP() << "these locales do not load under qemu-user";
  std::vector<std::string> skipped;
  std::vector<LineRun> table;
  for (const multibyte::Case& c : multibyte::cases()) {
    const auto env = support::locale_if_made(c.source, c.charmap, c.locale);
    if (!env) {
      skipped.push_back(c.locale);
      continue;
    }
    table.push_back({"mb-" + c.name, support::fixture("mb-" + c.name + ".log", c.file),
                     c.keyword, *env, c.line});
  }
  expect_lines_side_by_side(table);
  for (const std::string& locale : skipped)
    std::printf("skipped: localedef cannot make %s\n", locale.c_str());
}

// In a UTF-8 locale whose language has a legacy code page, a log that is not UTF-8 is searched
// in that code page, the keyword typed in UTF-8 written in it; LINESIFT_ENCODING sets the
// encoding outright. The line is where linesift finds the keyword first.
TEST(HitjumpSearch, ALogInTheLegacyCodePageOfAUtf8Locale) {
  if (support::windows_build()) GTEST_SKIP() << "Windows reads its ANSI code page";
  if (support::under_qemu()) GTEST_SKIP() << "the C library under qemu-user lacks these converters";
  std::vector<LineRun> table;
  for (const guessed::Case& c : guessed::cases()) {
    const auto env = guessed::environment_of(c);
    if (!env) continue;
    table.push_back({"guessed-" + c.name,
                     support::fixture("guessed-" + c.name + ".log",
                                      support::converted(c.log, c.charset)),
                     c.keyword, *env, c.line});
  }
  expect_lines_side_by_side(table);
}

TEST(HitjumpSearch, AnEncodingTheSystemDoesNotKnowIsAWrongCall) {
  const std::string path = support::fixture("any-encoding.log", "a\n");
  const Install in = install("unknown-encoding", nullptr);
  support::fixture("unknown-encoding/hitjump.ini", in.recorder + " %d");
  std::vector<std::string> names = {"NO-SUCH-CODE"};
  if (support::windows_build()) names.push_back("99999");  // no code page the system has
  for (const std::string& name : names) {
    const auto r = jump(in, {path + "#a"}, {.env = {"LINESIFT_ENCODING=" + name}});
    EXPECT_EQ(support::messages(r),
              text("hitjump: LINESIFT_ENCODING names no encoding known here: " + name + "\n"));
    EXPECT_EQ(r.status, 2);
  }
}

// 0x1A is text: the line after one is found, at its own number; on Windows too, where a CR LF
// still ends a line. LINESIFT_ENCODING (Windows: a code page's number) sets the rule the
// keyword is matched by: G after the lead byte 83 is no match in code page 932.
TEST(HitjumpSearch, TheLineAfterA1AByteIsFound) {
  const std::string path = support::fixture(
      "sub-hitjump.log", "a ok\r\nb \x1A ok\r\n\x83G \x1A\r\nd G ERROR\r\ne ERROR\r\n");
  const Install in = install("sub-hitjump", nullptr);
  support::fixture("sub-hitjump/hitjump.ini", in.recorder + " %d");
  auto r = jump(in, {path + "#ERROR"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(in.record(), "[4]");
  // The C library under qemu-user has no converter for code page 932.
  if (support::under_qemu()) return;
  fs::remove(in.dir + "/record.out");
  const std::string cp932 = support::windows_build() ? "932" : "CP932";
  r = jump(in, {path + "#G"}, {.env = {"LINESIFT_ENCODING=" + cp932}});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(in.record(), "[4]");
}

TEST(HitjumpSearch, Utf16LittleEndianFilesAreSearchedForTheWideKeyword) {
  // Behind FF FE: a line of 3000 units first, then the keyword, a Japanese word, whose units'
  // bytes also stand, a unit apart, in the long line. A U+FEFF that begins a line is not
  // text; the keyword is the argument as the system has it.
  const std::u16string word = u"\u30A8\u30E9\u30FC";  // エラー
  std::u16string units = u"\uFEFFstart\n" + std::u16string(3000, u'a') + u"\n";
  units += u"\uA800\uE930\uFC30\u0030\n";  // the word's bytes, one byte off the units
  units += u"\uFEFFx " + word + u"\r\n";
  std::string bytes = "\xFF\xFE";
  for (const char16_t u : units) bytes += {static_cast<char>(u & 0xFF), static_cast<char>(u >> 8)};
  const std::string path = support::fixture("utf16.log", bytes);
  const Install in = install("utf16", nullptr);
  support::fixture("utf16/hitjump.ini", in.recorder + " %d");
  const std::string keyword = "\xE3\x82\xA8\xE3\x83\xA9\xE3\x83\xBC";  // UTF-8
  fs::remove(in.dir + "/record.out");
  EXPECT_EQ(jump(in, {path + "#" + keyword}).status, 0);
  EXPECT_EQ(in.record(), "[4]");
  // An empty keyword: the first line whose text is not empty.
  fs::remove(in.dir + "/record.out");
  EXPECT_EQ(jump(in, {path + "#"}).status, 0);
  EXPECT_EQ(in.record(), "[1]");
  fs::remove(in.dir + "/record.out");
  EXPECT_EQ(jump(in, {path + "#absent"}).status, 0);
  EXPECT_EQ(in.record(), "[1]");
  // An odd last byte is half a unit, which matches no keyword: "b=" is not on line 2.
  const std::string odd =
      support::fixture("utf16-odd.log", "\xFF\xFE" + std::string("a\0\n\0b\0=", 7));
  for (const char* keyword : {"=", "b="}) {
    fs::remove(in.dir + "/record.out");
    EXPECT_EQ(jump(in, {odd + "#" + keyword}).status, 0);
    EXPECT_EQ(in.record(), "[1]") << keyword;
  }
}

// A keyword in no line: line 1, status 0, as callers expect, and a line on standard error that
// says why (on both systems); none for a keyword that is found, or an empty one.
TEST(HitjumpSearch, AKeywordInNoLineIsNamedOnStandardError) {
  const std::string path = support::fixture("not-found.log", "alpha\nbeta\n");
  const Install in = install_with("not-found", "");
  support::fixture("not-found/hitjump.ini", in.recorder + " %d");
  auto r = jump(in, {path + "#absent"});
  EXPECT_EQ(r.status, 0);
  // Standard error is a text stream on Windows: its line ends in CR LF.
  EXPECT_EQ(r.err, text("hitjump: absent not found in " + path + "; opening line 1\n"));
  EXPECT_EQ(in.record(), "[1]");
  for (const char* keyword : {"beta", ""}) {
    fs::remove(in.dir + "/record.out");
    r = jump(in, {path + "#" + keyword});
    EXPECT_EQ(r.status, 0) << keyword;
    EXPECT_EQ(r.err, "") << keyword;
  }
}

TEST(HitjumpSearch, SplitsAtTheLastHash) {
  fs::create_directories(support::temp_dir() + "/a#b");
  const std::string path = support::fixture("a#b/x#y.txt", "one\ntwo key\n");
  const Install in = install_with("split", "");
  support::fixture("split/hitjump.ini", in.recorder + " %s %d");
  const auto r = jump(in, {path + "#key"});
  EXPECT_EQ(r.out, text(in.recorder + " " + path + " 2\n"));
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(in.record(), "[" + path + "][2]");
}

struct NameCase {
  std::string path;
  std::string shown;  // the path in the echo on Windows: in code page 932
};

// Names that the ANSI code page cannot hold, and a path over MAX_PATH: on Windows they reach
// hitjump only in the wide command line, and the command only through the wide start.
TEST(HitjumpNames, AnyFileNameOpensAndReachesTheCommandWhole) {
  const std::string log = "a\nkey\n";
  const std::string dir = support::temp_dir() + "/";
  const std::string long_path = support::fixture_of_length(300, 'h', log);
  const std::vector<NameCase> cases = {
      {support::fixture("\xED\x95\x9C\xEA\xB5\xAD\xEC\x96\xB4.log", log),  // 한국어.log
       dir + "???.log"},
      {support::fixture("log \xF0\x9F\x98\x80.log", log), dir + "log ??.log"},  // log 😀.log
      {long_path, long_path},
  };
  ASSERT_EQ(long_path.size(), 300u);
  const Install in = install("names", nullptr);
  support::fixture("names/hitjump.ini", in.recorder + " \"%s\" %d");
  for (const NameCase& c : cases) {
    fs::remove(in.dir + "/record.out");
    const auto r = jump(in, {c.path + "#key"});
    EXPECT_EQ(r.status, 0) << c.path;
    const std::string shown = support::windows_build() ? c.shown : c.path;
    EXPECT_EQ(r.out, text(in.recorder + " \"" + shown + "\" 2\n")) << c.path;
    EXPECT_EQ(in.record(), "[" + c.path + "][2]") << c.path;
  }

  // 없음.log: two Hangul syllables, each a '?' in code page 932.
  const std::string missing = dir + "\xEC\x97\x86\xEC\x9D\x8C.log";
  const auto r = jump(in, {missing + "#key"});
  EXPECT_EQ(support::messages(r),
            cannot_open(missing, "No such file or directory", dir + "??.log"));
  EXPECT_EQ(r.status, 3);
}

TEST(HitjumpNames, SettingsBesideAProgramInAFolderNamedInHangul) {
  const std::string path = support::fixture("beside.log", "a\nkey\n");
  const Install in = install("\xEC\x84\xA4\xEC\xB9\x98", nullptr);  // 설치
  // hitjump.ini is in the code page, which lacks the folder's name: on Windows the recorder
  // is named alone, and found in the folder of the program that starts it.
  const std::string recorder = support::windows_build() ? "rec.exe" : in.recorder;
  support::fixture(fs::path(in.dir).filename().string() + "/hitjump.ini", recorder + " %d");
  const auto r = jump(in, {path + "#key"});
  EXPECT_EQ(r.out, text(recorder + " 2\n"));
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(in.record(), "[2]");
}

TEST(HitjumpNames, OnATerminalTheEchoShowsThePathWhole) {
  if (!fs::exists("/usr/bin/script")) GTEST_SKIP() << "needs script(1) for a terminal";
  // On Windows the console takes the command as wide text: the Hangul name is shown whole.
  const std::string path = support::fixture("\xED\x84\xB0.log", "a\nkey\n");  // 터.log
  const Install in = install("terminal", nullptr);
  support::fixture("terminal/hitjump.ini", in.recorder + " %s %d");
  const auto r = support::run(
      "script",
      {"-q", "-e", "-c", "exec $TEST_RUNNER \"$HJ_PROGRAM\" \"$HJ_ARGUMENT\"", "/dev/null"},
      {.env = {"HJ_PROGRAM=" + in.program, "HJ_ARGUMENT=" + path + "#key"}, .host = true});
  EXPECT_EQ(r.status, 0);
  EXPECT_NE(r.out.find(in.recorder + " " + path + " 2"), std::string::npos) << r.out;
  EXPECT_EQ(in.record(), "[" + path + "][2]");
}

struct EditorCase {
  const char* name;
  std::vector<std::string> env;  // NAME=value, with {E} in the value for the stand-ins' folder
  std::string argument;          // with {P} for the log's path
  int status;
  std::string record;   // "name.out: record" of the stand-in that ran, with {P}; empty for none
  std::string message;  // what the terminal shows, with {E}
};

// s with each {E} replaced by e and each {P} by p, in one pass (the folders' own names may
// hold any letter).
std::string with_e_and_p(const std::string& s, const std::string& e, const std::string& p) {
  std::string out;
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s.compare(i, 3, "{E}") == 0 || s.compare(i, 3, "{P}") == 0) {
      out += s[i + 1] == 'E' ? e : p;
      i += 2;
    } else {
      out += s[i];
    }
  }
  return out;
}

// Without a hitjump.ini anywhere, in a terminal (here the pseudo-terminal of script(1)),
// hitjump starts the user's editor at the line: $VISUAL, else $EDITOR, each split at blanks,
// else sensible-editor where it is on PATH, else vi; in the foreground, waited for, without
// an echo or a pause. The stand-ins record whether their standard input and output are the
// terminal, and their arguments, and end as EDIT_END says.
TEST(HitjumpEditor, WithoutSettingsATerminalUserGetsTheirEditor) {
  if (support::windows_build()) GTEST_SKIP() << "Linux only: Windows has hitjump.ini alone";
  if (!fs::exists("/usr/bin/script")) GTEST_SKIP() << "needs script(1) for a terminal";
  const std::string dir = support::temp_dir() + "/editors";
  const std::string only_vi = support::temp_dir() + "/editors-vi";
  fs::create_directories(dir);
  fs::create_directories(only_vi);
  const std::string stand_in =
      "#!/bin/sh\n"
      "PATH=/usr/bin:/bin\n"
      "d=$(dirname \"$0\")\n"
      "t=; [ -t 0 ] && [ -t 1 ] && t='[tty]'\n"
      "{ printf '%s' \"$t\"; for a in \"$@\"; do printf '[%s]' \"$a\"; done; } > \"$d/edit.tmp\"\n"
      "mv \"$d/edit.tmp\" \"$d/$(basename \"$0\").out\"\n"
      "[ \"$EDIT_END\" = kill ] && kill -TERM $$\n"
      "exit \"${EDIT_END:-0}\"\n";
  for (const char* name : {"edit-rec", "visual-rec", "sensible-editor", "vi"}) {
    support::fixture(std::string("editors/") + name, stand_in);
    fs::permissions(dir + "/" + name, fs::perms::owner_all);
  }
  support::fixture("editors-vi/vi", stand_in);
  fs::permissions(only_vi + "/vi", fs::perms::owner_all);
  const std::string log = support::fixture("editor.log", log_text);
  support::fixture("editors/-dash.log", log_text);
  const std::vector<EditorCase> cases = {
      {"editor-words", {"VISUAL=", "EDITOR={E}/edit-rec -a  b\t"}, "{P}#gamma", 0,
       "edit-rec.out: [tty][-a][b][+3][{P}]", ""},
      {"visual-first", {"VISUAL={E}/visual-rec", "EDITOR={E}/edit-rec"}, "{P}#beta", 0,
       "visual-rec.out: [tty][+2][{P}]", ""},
      // A keyword in no line: line 1, and the line that says so before the editor starts.
      {"blank-visual", {"VISUAL= \t", "EDITOR={E}/edit-rec"}, "{P}#nothing", 0,
       "edit-rec.out: [tty][+1][{P}]",
       "hitjump: nothing not found in {P}; opening line 1\r\n"},
      {"sensible-editor", {"VISUAL=", "EDITOR=", "PATH={E}:/usr/bin:/bin"}, "{P}#gamma", 0,
       "sensible-editor.out: [tty][+3][{P}]", ""},
      {"vi", {"VISUAL=", "EDITOR=", "PATH=" + only_vi}, "{P}#gamma", 0, "vi.out: [tty][+3][{P}]", ""},
      {"dash-path", {"VISUAL=", "EDITOR={E}/edit-rec"}, "-dash.log#beta", 0,
       "edit-rec.out: [tty][+2][./-dash.log]", ""},
      {"exits-3", {"VISUAL=", "EDITOR={E}/edit-rec", "EDIT_END=3"}, "{P}#gamma", 5,
       "edit-rec.out: [tty][+3][{P}]", "hitjump: the editor {E}/edit-rec exited with status 3\r\n"},
      {"killed", {"VISUAL=", "EDITOR={E}/edit-rec", "EDIT_END=kill"}, "{P}#gamma", 5,
       "edit-rec.out: [tty][+3][{P}]",
       "hitjump: the editor {E}/edit-rec was ended by a signal: Terminated\r\n"},
      {"missing", {"VISUAL=/nonexistent/editor -x"}, "{P}#gamma", 5, "",
       "hitjump: cannot start the editor /nonexistent/editor: No such file or directory\r\n"},
  };
  const Install in = install("editor", nullptr);
  for (const EditorCase& c : cases) {
    if (c.name == std::string("vi") && !support::runs_directly())
      continue;  // PATH holds the vi stand-in alone: no TEST_RUNNER is found there
    // qemu-user runs posix_spawn's vfork as a fork: a failed exec is an exit with 127 there.
    if (c.name == std::string("missing") && support::under_qemu()) continue;
    for (const char* name : {"edit-rec", "visual-rec", "sensible-editor", "vi"})
      fs::remove(dir + "/" + name + ".out");
    fs::remove(only_vi + "/vi.out");
    support::Options options{.cwd = dir, .host = true};
    for (const std::string& entry : c.env) {
      const std::size_t value = entry.find('=') + 1;
      options.env.push_back(entry.substr(0, value) + with_e_and_p(entry.substr(value), dir, log));
    }
    options.env.push_back("HJ_PROGRAM=" + in.program);
    options.env.push_back("HJ_ARGUMENT=" + with_e_and_p(c.argument, dir, log));
    const auto started = std::chrono::steady_clock::now();
    const auto r = support::run(
        "script",
        {"-q", "-e", "-c", "exec $TEST_RUNNER \"$HJ_PROGRAM\" \"$HJ_ARGUMENT\"", "/dev/null"},
        options);
    const auto elapsed = std::chrono::steady_clock::now() - started;
    EXPECT_EQ(r.status, c.status) << c.name << ": " << r.out;
    EXPECT_EQ(r.out, with_e_and_p(c.message, dir, log)) << c.name;
    EXPECT_LT(elapsed, std::chrono::milliseconds(450)) << c.name;
    if (c.record.empty()) continue;
    const std::size_t colon = c.record.find(": ");
    const std::string folder = c.name == std::string("vi") ? only_vi : dir;
    EXPECT_EQ(support::read_file(folder + "/" + c.record.substr(0, colon)),
              with_e_and_p(c.record.substr(colon + 2), dir, log))
        << c.name;
  }
}

// Without a terminal on standard input or output (a script, a desktop launcher), the run
// ends as ever: no editor, "not found hitjump.ini", status 4.
TEST(HitjumpEditor, WithoutATerminalNoEditorStarts) {
  if (!fs::exists("/usr/bin/script")) GTEST_SKIP() << "needs script(1) for a terminal";
  const std::string dir = support::temp_dir() + "/no-terminal";
  fs::create_directories(dir);
  support::fixture("no-terminal/edit-rec", "#!/bin/sh\ntouch \"$(dirname \"$0\")/started\"\n");
  fs::permissions(dir + "/edit-rec", fs::perms::owner_all);
  const std::string log = support::fixture("no-terminal.log", log_text);
  const Install in = install("no-terminal-program", nullptr);
  for (const char* redirect : {"</dev/null", ">\"$HJ_DIR/out\""}) {
    const auto r = support::run(
        "script",
        {"-q", "-e", "-c",
         std::string("exec $TEST_RUNNER \"$HJ_PROGRAM\" \"$HJ_ARGUMENT\" ") + redirect,
         "/dev/null"},
        {.env = {"VISUAL=", "EDITOR=" + dir + "/edit-rec", "HJ_PROGRAM=" + in.program,
                 "HJ_ARGUMENT=" + log + "#gamma", "HJ_DIR=" + dir},
         .host = true});
    EXPECT_EQ(r.status, 4) << redirect;
    const std::string out = support::read_file(dir + "/out") + r.out;
    EXPECT_NE(out.find("not found hitjump.ini"), std::string::npos) << redirect << ": " << out;
    EXPECT_FALSE(fs::exists(dir + "/started")) << redirect;
  }
}

struct TemplateCase {
  const char* name;
  std::string pattern;  // with R for the recorder, P for the path
  std::string echo;     // with R and P as above
  std::string record;
};

// One pass, so that an R or P inside the filled-in paths stays as it is.
std::string fill(const std::string& s, const Install& in, const std::string& path) {
  std::string filled;
  for (char c : s) {
    if (c == 'R')
      filled.append(in.recorder);
    else if (c == 'P')
      filled.append(path);
    else
      filled.push_back(c);
  }
  return filled;
}

TEST(HitjumpLaunch, TemplatesFillPathAndLineInTheirOrder) {
  const std::string path = support::fixture("tpl.log", log_text);
  const std::vector<TemplateCase> cases = {
      {"s-then-d", "R %s %d\n", "R P 2\n", "[P][2]"},
      {"d-then-s", "R -n%d %s\n", "R -n2 P\n", "[-n2][P]"},
      {"only-d", "R +%d\n", "R +2\n", "[+2]"},
      {"only-s", "R %s\n", "R P\n", "[P]"},
      {"neither", "R fixed\n", "R fixed\n", "[fixed]"},
      {"percent", "R 50%%s %d %x%\n", "R 50%s 2 %x%\n", "[50%s][2][%x%]"},
      // Without a line end the echo gets one: what follows stands on a line of its own.
      {"no-line-feed", "R %d", "R 2\n", "[2]"},
      {"only-first-line", "R %d\nR second\n", "R 2\n", "[2]"},
      // The line end is the echo's, never the command's: the last argument has none.
      {"crlf", "R %s %d\r\n", "R P 2\r\n", "[P][2]"},
      {"crlf-quoted-last", "R -n%d \"%s\"\r\n", "R -n2 \"P\"\r\n", "[-n2][P]"},
      {"lf-unquoted-last", "R -n%d %s\n", "R -n2 P\n", "[-n2][P]"},
      // A zero byte ends the line's text, its line end with it.
      {"zero-byte", std::string("R %d\0 x\n", 9), "R 2\n", "[2]"},
      {"quoted", "R \"%s x\" \"a\\\"b\" \\\\\\\"c\n", "R \"P x\" \"a\\\"b\" \\\\\\\"c\n",
       "[P x][a\"b][\\\"c]"},
  };
  std::vector<Install> installs;
  std::vector<support::Run> runs;
  for (const TemplateCase& c : cases) {
    installs.push_back(install(std::string("tpl-") + c.name, nullptr));
    const Install& in = installs.back();
    support::fixture(std::string("tpl-") + c.name + "/hitjump.ini", fill(c.pattern, in, path));
    runs.push_back({in.program, {path + "#key"}});
  }
  const std::vector<support::Result> results = support::run_side_by_side(runs);
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const TemplateCase& c = cases[i];
    const Install& in = installs[i];
    EXPECT_EQ(results[i].out, text(fill(c.echo, in, path))) << c.name;
    EXPECT_EQ(results[i].status, 0) << c.name;
    EXPECT_EQ(in.record(), fill(c.record, in, path)) << c.name;
  }
}

TEST(HitjumpLaunch, APathWithSpacesStaysOneArgumentWhenQuoted) {
  const std::string path = support::fixture("my log.txt", "x\nkey\n");
  const Install in = install("quoted-path", nullptr);
  support::fixture("quoted-path/hitjump.ini", in.recorder + " \"%s\" %d");
  EXPECT_EQ(jump(in, {path + "#key"}).status, 0);
  EXPECT_EQ(in.record(), "[" + path + "][2]");
}

TEST(HitjumpLaunch, NothingInThePathRunsAsACommand) {
  if (support::windows_build()) GTEST_SKIP() << "these file names and the shell are POSIX";
  const std::string name = "semi;$(touch pwned);`touch pwned2`;'q\"x.log";
  const std::string path = support::fixture(name, "key\n");
  const Install in = install("no-shell", nullptr);
  support::fixture("no-shell/hitjump.ini", in.recorder + " %s %d\n");
  EXPECT_EQ(jump(in, {path + "#key"}, {{}, "/dev/null", "", in.dir}).status, 0);
  EXPECT_NE(in.record(), "");
  EXPECT_FALSE(fs::exists(in.dir + "/pwned"));
  EXPECT_FALSE(fs::exists(in.dir + "/pwned2"));
}

struct WordCase {
  const char* name;
  std::string pattern;  // with R for the recorder
  std::string record;   // with P for the path as filled in, L for the line
};

// s with P and L, or %s and %d, replaced by the path and the line.
std::string with_path_and_line(const std::string& s, const std::string& path, bool percent) {
  std::string out;
  for (std::size_t i = 0; i < s.size(); ++i) {
    const bool two = percent && s[i] == '%' && i + 1 < s.size();
    const char c = two ? s[i + 1] : s[i];
    if ((percent && !two) || (c != 'P' && c != 'L' && c != 's' && c != 'd')) {
      out += s[i];
      continue;
    }
    out += c == 'P' || c == 's' ? path : "2";
    if (two) ++i;
  }
  return out;
}

// The template is split into words before the path is filled in: whatever a file name holds,
// it is part of one argument, and a name that begins with '-' or '+' is passed behind "./", so
// that no program reads it as an option or a command (vim runs "+!cmd" as a shell command).
TEST(HitjumpLaunch, AFileNameIsAlwaysOneArgumentAndNeverAnOption) {
  if (support::windows_build())
    GTEST_SKIP() << "POSIX splits the template; Windows hands the command line on as expanded";
  const std::string dir = support::temp_dir() + "/names-one-argument";
  fs::create_directories(dir);
  const std::vector<std::string> names = {
      "x\" \"+!touch pwned",  // closes the template's quotes and adds an argument of its own
      "a b.log",
      "tab\there.log",
      "bs\\\"q.log",  // a backslash before a quote
      "tail\\",       // a backslash before the template's closing quote
      "line\nfeed.log",
      "100%s %d%%.log",  // filled in as it is, never read as a template
      "-dash.log",
      "+q.log",
      "+!touch pwned2",
      "--",
  };
  const std::vector<WordCase> cases = {
      {"quoted", "R \"%s\" %d\n", "[P][L]"},
      {"bare", "R %s %d\n", "[P][L]"},
      {"dashes", "R -- %s\n", "[--][P]"},
      {"in-a-word", "R -g%s:%d\n", "[-gP:L]"},
  };
  for (const std::string& name : names) support::fixture("names-one-argument/" + name, "a\nkey\n");
  // Every run in a folder of its own, all at once: each pauses 500 ms.
  struct Run {
    const WordCase* c;
    const std::string* name;
    Install in;
    std::string pattern;
    pid_t pid;
  };
  std::vector<Run> runs;
  for (const WordCase& c : cases) {
    for (const std::string& name : names) {
      const std::string folder = "words-" + std::string(c.name) + "-" + std::to_string(runs.size());
      Install in = install(folder, nullptr);
      const std::string pattern = fill(c.pattern, in, "");
      support::fixture(folder + "/hitjump.ini", pattern);
      // Relative to the folder it is in, as a user in that folder names it.
      const pid_t pid = support::start(in.program, {name + "#key"}, {.cwd = dir});
      runs.push_back({&c, &name, std::move(in), pattern, pid});
    }
  }
  for (const Run& run : runs) {
    const support::Result r = support::finish(run.pid);
    const std::string& name = *run.name;
    const bool option_like = name[0] == '-' || name[0] == '+';
    const std::string shown = (option_like ? "./" : "") + name;
    EXPECT_EQ(r.status, 0) << run.c->name << " " << name;
    // The echo is the template filled in as a whole.
    EXPECT_EQ(r.out, with_path_and_line(run.pattern, shown, true)) << run.c->name << " " << name;
    EXPECT_EQ(run.in.record(), with_path_and_line(run.c->record, shown, false))
        << run.c->name << " " << name;
  }
  EXPECT_FALSE(fs::exists(dir + "/pwned"));
}

// Windows hands the command line on as expanded: there a file name with a blank stays one
// argument only inside the template's double quotes (a Windows file name holds no quote).
TEST(HitjumpLaunch, AnUnquotedPathWithABlank) {
  const std::string path = support::fixture("bare blank.log", "x\nkey\n");
  const Install in = install("bare-blank", nullptr);
  support::fixture("bare-blank/hitjump.ini", in.recorder + " %s %d");
  EXPECT_EQ(jump(in, {path + "#key"}).status, 0);
  const std::string split = support::temp_dir() + "/bare][blank.log";
  EXPECT_EQ(in.record(), "[" + (support::windows_build() ? split : path) + "][2]");
}

TEST(HitjumpLaunch, ALongRunningCommandHoldsNeitherHitjumpNorItsCaller) {
  if (support::windows_build())
    GTEST_SKIP() << "checks the POSIX start; CreateProcessW is never waited for";
  const std::string path = support::fixture("sleep.log", "key\n");
  const Install in = install_with("sleep", "sleep 5\n");
  // The caller reads hitjump's output through a pipe: it must see the end at once. The shell
  // is the build machine's; a TEST_RUNNER runs hitjump inside it.
  const auto started = std::chrono::steady_clock::now();
  const auto r =
      support::run("/bin/sh", {"-c", "$TEST_RUNNER \"$0\" \"$1\" | cat", in.program, path + "#key"},
                   {.host = true});
  const auto elapsed = std::chrono::steady_clock::now() - started;
  EXPECT_EQ(r.out, text("sleep 5\n"));
  EXPECT_EQ(r.status, 0);
  EXPECT_LT(elapsed, std::chrono::milliseconds(4000));
}

TEST(HitjumpLaunch, AMissingCommandIsReported) {
  if (support::under_qemu())
    GTEST_SKIP() << "qemu-user runs posix_spawn's vfork as a fork: a failed exec goes unseen";
  const std::string path = support::fixture("fail.log", "key\n");
  // With a line end, and without one: the echo ends its line either way, and the message
  // stands on a line of its own.
  for (const std::string line_end : {"\n", ""}) {
    const Install missing = install_with("unstartable" + std::to_string(line_end.size()),
                                         "/nonexistent/editor %s" + line_end);
    const auto r = jump(missing, {path + "#key"});
    // The echo, then the message.
    // Windows: the fixed line on standard output, and the system's reason on standard error.
    if (support::messages_on_stdout()) {
      EXPECT_EQ(r.out, text("/nonexistent/editor " + path + "\ncannot start the command\n"));
      EXPECT_TRUE(r.err.starts_with("hitjump: cannot start the command: ")) << r.err;
    } else {
      EXPECT_EQ(r.out, "/nonexistent/editor " + path + "\n");
      EXPECT_EQ(r.err, "hitjump: cannot start the command: No such file or directory\n");
    }
    EXPECT_EQ(r.status, 5);
  }
}

TEST(HitjumpLaunch, FailuresToStartAreReported) {
  const std::string path = support::fixture("fail.log", "key\n");
  const Install blank = install_with("blank-command", "  \n");
  auto r = jump(blank, {path + "#key"});
  if (support::messages_on_stdout()) {
    EXPECT_EQ(r.out, text("  \ncannot start the command\n"));
    EXPECT_TRUE(r.err.starts_with("hitjump: cannot start the command: ")) << r.err;
  } else {
    EXPECT_EQ(r.out, "  \n");
    EXPECT_EQ(r.err, "hitjump: cannot start the command: No such file or directory\n");
  }
  EXPECT_EQ(r.status, 5);
}

// Nothing is cut: the first line is read whole, and a template of 2,000 bytes filled in with
// a path of 3,000 is started as it stands.
TEST(HitjumpLaunch, LongTemplatesAndPathsAreStartedWhole) {
  // A path of exactly 3,000 bytes, through folders of 200 bytes (a name holds at most 255).
  std::string relative = "long-path";
  auto name_left = [&] { return 3000 - support::temp_dir().size() - relative.size() - 6; };
  while (name_left() > 250) relative += "/" + std::string(200, 'f');
  fs::create_directories(support::temp_dir() + "/" + relative);
  relative += "/" + std::string(name_left(), 'n') + ".log";
  const std::string path = support::fixture(relative, "a\nb\nkey\n");
  ASSERT_EQ(path.size(), 3000u);

  const Install in = install("long-template", nullptr);
  const std::string head = in.recorder + " ";
  const std::string tail = " \"%s\" %d\r\n";
  const std::string word(2000 - head.size() - tail.size(), 'w');
  const std::string pattern = head + word + tail;
  ASSERT_EQ(pattern.size(), 2000u);
  support::fixture("long-template/hitjump.ini", pattern + "second line\n");
  const auto r = jump(in, {path + "#key"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, text(head + word + " \"" + path + "\" 3\r\n"));
  EXPECT_EQ(in.record(), "[" + word + "][" + path + "][3]");
}

// Beyond what the system takes, "command too long" and status 5: nothing is started or
// echoed. Windows takes a command line of 32,767 UTF-16 units with its terminating zero;
// Linux takes arguments up to its own limits (128 KiB for one argument).
TEST(HitjumpLaunch, ACommandLongerThanTheSystemTakes) {
  if (support::under_qemu())
    GTEST_SKIP() << "qemu-user runs posix_spawn's vfork as a fork: a failed exec goes unseen";
  const std::string path = support::fixture("too-long.log", "key\n");
  struct Case {
    std::size_t units;  // of the command: the template filled in, without its line end
    bool starts;
  };
  const std::vector<Case> cases =
      support::windows_build()
          ? std::vector<Case>{{32766, true}, {32767, false}, {40000, false}}
          : std::vector<Case>{{40000, true}, {200000, false}};
  for (const Case& c : cases) {
    const std::string name = "too-long-" + std::to_string(c.units);
    const Install in = install(name, nullptr);
    const std::string head = in.recorder + " ";
    const std::string word(c.units - head.size() - 1, 'x');
    support::fixture(name + "/hitjump.ini", head + word + "%d\n");  // line 1: "%d" gives one unit
    const auto r = jump(in, {path + "#key"});
    EXPECT_EQ(r.status, c.starts ? 0 : 5) << c.units;
    if (c.starts) {
      EXPECT_EQ(r.out, text(head + word + "1\n")) << c.units;
    } else {
      EXPECT_EQ(support::messages(r), text("command too long\n")) << c.units;
      if (!support::messages_on_stdout()) {
        EXPECT_EQ(r.out, "") << c.units;
      }
    }
    // A command that was not started leaves no record.
    if (c.starts) {
      EXPECT_EQ(in.record(), "[" + word + "1]") << c.units;
    } else {
      EXPECT_FALSE(fs::exists(in.dir + "/record.out")) << c.units;
    }
  }
}

TEST(HitjumpLaunch, SettingsFileBesideTheProgramFoundThroughPath) {
  const std::string path = support::fixture("via-path.log", "a\nkey\n");
  const Install in = install("via-path", nullptr);
  support::fixture("via-path/hitjump.ini", in.recorder + " %d");
  const std::string name = fs::path(in.program).filename().string();
  // Started by its bare name: argument 0 has no directory. qemu-user finds no program
  // through PATH, but passes on the argument 0 that QEMU_ARGV0 names.
  support::Result r;
  if (support::windows_build())
    r = support::run(name, {path + "#key"}, {{}, "/dev/null", "", in.dir});
  else if (support::under_qemu())
    r = support::run(in.program, {path + "#key"},
                     {{"QEMU_ARGV0=" + name}, "/dev/null", "", support::temp_dir()});
  else
    r = support::run("/usr/bin/env", {"PATH=" + in.dir + ":/usr/bin:/bin", name, path + "#key"},
                     {{}, "/dev/null", "", support::temp_dir()});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(in.record(), "[2]");
}

bool have_strace() {
  return (support::runs_directly() || support::under_qemu()) && fs::exists("/usr/bin/strace");
}

TEST(HitjumpFaults, AReadErrorIsReportedAndStartsNothing) {
  if (support::sanitized_build())
    GTEST_SKIP() << "sanitizers read files and map memory of their own";
  if (!have_strace()) GTEST_SKIP() << "needs strace's fault injection (POSIX build)";
  std::string log;
  for (int i = 0; i < 100000; ++i) log += "line " + std::to_string(i) + "\n";
  const std::string path = support::fixture("eio.log", log + "key\n");
  const Install in = install_with("eio", "rec %d\n");
  // Every read from the third on fails: read-ahead's pread64, and the plain read on one
  // processor. Under qemu-user only the reads of the file count: qemu and the loader read
  // libraries of their own.
  for (const char* call : {"pread64", "read"}) {
    fs::remove(in.dir + "/record.out");
    const bool plain = std::string_view(call) == "read";
    std::vector<std::string> args = {plain ? "0x1" : "--", "strace", "-f", "-qq", "-o",
                                     "/dev/null", "-e",
                                     std::string("inject=") + call + ":error=EIO:when=3+"};
    if (support::under_qemu()) args.insert(args.end(), {"-P", path, std::getenv("TEST_RUNNER")});
    args.insert(args.end(), {in.program, path + "#key"});
    const auto r = support::run(plain ? "taskset" : "env", args, {.host = true});
    EXPECT_EQ(r.status, 6) << call;
    EXPECT_EQ(r.out, "") << call;
    EXPECT_EQ(r.err, "hitjump: cannot read " + path + ": Input/output error\n") << call;
    EXPECT_FALSE(fs::exists(in.dir + "/record.out")) << call;
  }
}

TEST(HitjumpFaults, AnEchoThatCannotBeWrittenIsAnError) {
  if (support::windows_build()) GTEST_SKIP() << "/dev/full is POSIX";
  const std::string path = support::fixture("full.log", "a\nkey\n");
  const Install in = install("echo-full", nullptr);
  support::fixture("echo-full/hitjump.ini", in.recorder + " %d\n");
  const auto r = jump(in, {path + "#key"}, {{}, "/dev/null", "/dev/full", ""});
  EXPECT_EQ(r.status, 6);
  EXPECT_EQ(r.err, "hitjump: cannot write to standard output: No space left on device\n");
  EXPECT_EQ(in.record(), "[2]");  // started before the echo, as always
}

TEST(HitjumpFaults, OddPathsArgumentsAndSettings) {
  const std::string path = support::fixture("odd.log", "a\nkey\n");
  // A directory to search, and a settings file that is a directory.
  const Install in = install_with("odd", "x %d\n");
  auto r = jump(in, {support::temp_dir() + "#key"});
  EXPECT_EQ(support::messages(r), cannot_open(support::temp_dir(), "Is a directory"));
  EXPECT_EQ(r.status, 3);
  // Linux: no regular file, which ends the run; Windows opens no directory: none there.
  const Install dir_settings = install("dir-settings", nullptr);
  fs::create_directories(dir_settings.dir + "/hitjump.ini");
  r = jump(dir_settings, {path + "#key"});
  if (support::windows_build()) {
    EXPECT_TRUE(ends_without_settings(r)) << r.out << r.err;
  } else {
    EXPECT_EQ(r.err, "hitjump: cannot read " + dir_settings.dir +
                         "/hitjump.ini: not a regular file\n");
  }
  EXPECT_EQ(r.status, 4);

  // A keyword of 100,000 bytes is found nowhere: line 1. A Windows command line holds at
  // most 32,767 characters.
  const Install long_key = install("long-key", nullptr);
  support::fixture("long-key/hitjump.ini", long_key.recorder + " %d");
  r = jump(long_key, {path + "#" + std::string(support::windows_build() ? 30000 : 100000, 'k')});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(long_key.record(), "[1]");
}

TEST(HitjumpFaults, AnArgumentZeroOf5000Bytes) {
  if (support::windows_build()) GTEST_SKIP() << "bash's exec -a sets argument 0";
  const std::string path = support::fixture("argv0.log", "a\nkey\n");
  const Install in = install("argv0", nullptr);
  support::fixture("argv0/hitjump.ini", in.recorder + " %d");
  // bash's exec -a sets argument 0; qemu-user passes on the one that QEMU_ARGV0 names.
  auto run_as = [&](const std::string& argument0) {
    if (support::under_qemu())
      return support::run(in.program, {path + "#key"}, {{"QEMU_ARGV0=" + argument0}});
    return support::run(
        "bash", {"-c", "exec -a \"$1\" \"$2\" \"$3\"", "-", argument0, in.program, path + "#key"});
  };
  // With a directory that cannot exist, there is no settings file; without one, the running
  // program's folder holds it.
  auto r = run_as("/" + std::string(5000, 'd') + "/hitjump");
  EXPECT_TRUE(ends_without_settings(r)) << r.out << r.err;
  EXPECT_EQ(r.status, 4);
  r = run_as(std::string(5000, 'h'));
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(in.record(), "[2]");
}

TEST(HitjumpFaults, ATightAddressSpaceLimit) {
  if (support::sanitized_build())
    GTEST_SKIP() << "sanitizers read files and map memory of their own";
  if (!support::runs_directly()) GTEST_SKIP() << "ulimit -v applies to the program itself";
  std::string log(5 << 20, 'a');
  for (std::size_t i = 100; i < log.size(); i += 100) log[i] = '\n';
  const std::string path = support::fixture("tight.log", log + "key\n");
  const Install in = install("tight", nullptr);
  support::fixture("tight/hitjump.ini", in.recorder + " %d");
  const auto r =
      support::run("bash", {"-c", "ulimit -v 4000; exec \"$0\" \"$1\"", in.program, path + "#key"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(in.record(), "[" + std::to_string(log.size() / 100 + 1) + "]");
  // Tighter limits: a failure is a status of hitjump's and one line on standard error, never
  // an abort.
  for (int limit = 2600; limit <= 3500; limit += limit < 2700 ? 20 : 100) {
    const auto tight = support::run("bash", {"-c", "ulimit -v " + std::to_string(limit) +
                                                       "; exec \"$0\" \"$1\"",
                                             in.program, path + "#key"});
    if (tight.status == 0 || tight.err.find("cannot allocate TLS") != std::string::npos ||
        tight.err.find("error while loading shared libraries") != std::string::npos)
      continue;
    EXPECT_TRUE(tight.status >= 2 && tight.status <= 6) << limit << ": " << tight.status;
    EXPECT_LE(std::count(tight.err.begin(), tight.err.end(), '\n'), 1) << limit << ": " << tight.err;
  }
}

}  // namespace
