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
                       "/.config/hitjump/hitjump.ini or /etc/hitjump.ini\n"
                       "not found hitjump.ini\n");
}

// The system's place writes /etc/hitjump.ini: it runs in a test of its own that nothing runs
// beside (LOGTOOLS_ALONE, set by CTest), and only where /etc has no hitjump.ini of its own.
TEST(HitjumpSettings, LookedForInTheSystemsFolderLast) {
  if (support::windows_build()) GTEST_SKIP() << "Windows looks beside the program only";
  if (!std::getenv("LOGTOOLS_ALONE")) GTEST_SKIP() << "runs alone: writes /etc/hitjump.ini";
  const std::string system = "/etc/hitjump.ini";
  if (fs::exists(system) || access("/etc", W_OK) != 0)
    GTEST_SKIP() << "/etc/hitjump.ini exists, or /etc cannot be written";
  const std::string log = support::fixture("system.log", log_text);
  const Install in = install("system-settings", nullptr);
  std::ofstream(system) << in.recorder << " %d\n";
  const auto r = jump(in, {log + "#beta"});
  fs::remove(system);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(in.record(), "[2]");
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
  }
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
  const Install in = install("search", nullptr);
  support::fixture("search/hitjump.ini", in.recorder + " %d");
  for (const LineCase& c : cases) {
    fs::remove(in.dir + "/record.out");
    const std::string path = support::fixture(std::string("line-") + c.name, c.file);
    const auto r = jump(in, {path + "#" + c.keyword});
    EXPECT_EQ(r.status, 0) << c.name;
    const std::string line = std::to_string(c.line);
    EXPECT_EQ(in.record(), "[" + line + "]") << c.name;
  }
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
  for (const multibyte::Case& c : multibyte::cases()) {
    const auto env = support::locale_if_made(c.source, c.charmap, c.locale);
    if (!env) {
      skipped.push_back(c.locale);
      continue;
    }
    const std::string path = support::fixture("mb-" + c.name + ".log", c.file);
    const Install in = install("mb-" + c.name, nullptr);
    support::fixture("mb-" + c.name + "/hitjump.ini", in.recorder + " %d");
    support::Options options;
    options.env = *env;
    const auto r = jump(in, {path + "#" + c.keyword}, options);
    EXPECT_EQ(r.status, 0) << c.name << " " << r.err;
    EXPECT_EQ(in.record(), "[" + std::to_string(c.line) + "]") << c.name;
  }
  for (const std::string& locale : skipped)
    std::printf("skipped: localedef cannot make %s\n", locale.c_str());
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
}

TEST(HitjumpSearch, SplitsAtTheLastHash) {
  fs::create_directories(support::temp_dir() + "/a#b");
  const std::string path = support::fixture("a#b/x#y.txt", "one\ntwo key\n");
  const Install in = install_with("split", "");
  support::fixture("split/hitjump.ini", in.recorder + " %s %d");
  const auto r = jump(in, {path + "#key"});
  EXPECT_EQ(r.out, in.recorder + " " + path + " 2");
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
    EXPECT_EQ(r.out, in.recorder + " \"" + shown + "\" 2") << c.path;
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
  EXPECT_EQ(r.out, recorder + " 2");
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
      {"no-line-feed", "R %d", "R 2", "[2]"},
      {"only-first-line", "R %d\nR second\n", "R 2\n", "[2]"},
      {"crlf", "R %s %d\r\n", "R P 2\r\n", "[P][2]"},
      {"quoted", "R \"%s x\" \"a\\\"b\" \\\\\\\"c\n", "R \"P x\" \"a\\\"b\" \\\\\\\"c\n",
       "[P x][a\"b][\\\"c]"},
  };
  for (const TemplateCase& c : cases) {
    const Install in = install(std::string("tpl-") + c.name, nullptr);
    support::fixture(std::string("tpl-") + c.name + "/hitjump.ini", fill(c.pattern, in, path));
    const auto r = jump(in, {path + "#key"});
    EXPECT_EQ(r.out, text(fill(c.echo, in, path))) << c.name;
    EXPECT_EQ(r.status, 0) << c.name;
    std::string record = fill(c.record, in, path);
    // On Windows the command line keeps the template's line feed, in its last argument; on
    // POSIX a line end separates arguments like a blank.
    const std::string first_line = c.pattern.substr(0, c.pattern.find('\n') + 1);
    if (support::windows_build() && first_line.ends_with('\n'))
      record.insert(record.size() - 1, "\n");
    EXPECT_EQ(in.record(), record) << c.name;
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
  const Install missing = install_with("unstartable", "/nonexistent/editor %s\n");
  const auto r = jump(missing, {path + "#key"});
  // The echo, then the message.
  if (support::messages_on_stdout()) {
    EXPECT_EQ(r.out, text("/nonexistent/editor " + path + "\ncannot start the command\n"));
  } else {
    EXPECT_EQ(r.out, "/nonexistent/editor " + path + "\n");
    EXPECT_EQ(r.err, "cannot start the command\n");
  }
  EXPECT_EQ(r.status, 5);
}

TEST(HitjumpLaunch, FailuresToStartAreReported) {
  const std::string path = support::fixture("fail.log", "key\n");
  const Install blank = install_with("blank-command", "  \n");
  auto r = jump(blank, {path + "#key"});
  if (support::messages_on_stdout()) {
    EXPECT_EQ(r.out, text("  \ncannot start the command\n"));
  } else {
    EXPECT_EQ(r.out, "  \n");
    EXPECT_EQ(r.err, "cannot start the command\n");
  }
  EXPECT_EQ(r.status, 5);

  // 1023 bytes, line feed included, is the limit of the expanded command.
  for (const std::size_t size : {1023, 1024, 1030}) {
    const std::string name = "limit-" + std::to_string(size);
    const Install in = install(name, nullptr);
    const std::string prefix = in.recorder + " ";
    support::fixture(name + "/hitjump.ini",
                     prefix + std::string(size - prefix.size() - path.size() - 1, 'x') + "%s\n");
    r = jump(in, {path + "#key"});
    EXPECT_EQ(r.status, size <= 1023 ? 0 : 5) << size;
    if (size > 1023) {
      EXPECT_EQ(support::messages(r), text("command too long\n")) << size;
      if (!support::messages_on_stdout()) {
        EXPECT_EQ(r.out, "") << size;
      }
    } else {
      EXPECT_EQ(r.out.substr(0, in.recorder.size() + 1), in.recorder + " ") << size;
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
  const Install dir_settings = install("dir-settings", nullptr);
  fs::create_directories(dir_settings.dir + "/hitjump.ini");
  r = jump(dir_settings, {path + "#key"});
  EXPECT_TRUE(ends_without_settings(r)) << r.out << r.err;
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
