// The messages of both programs, run from outside. Linux: on standard error, in the language
// of the locale (Japanese in a Japanese one, in its character set; English elsewhere), a file
// that cannot be opened named with the system's reason; standard output holds only selected
// lines or the echo. Windows: on standard output, the fixed texts and bytes that callers of the
// Windows programs parse. The exit statuses are the same everywhere.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "support.h"

namespace {

namespace fs = std::filesystem;
using support::text;

struct Language {
  std::string name;
  std::vector<std::string> env;
  std::string charset;  // the locale's character set, for the Japanese messages
  bool japanese;
};

// The locales the messages are checked in, each made for the test run where this machine can
// make it. The Windows build takes no locale: one run, in Wine's code page 932.
std::vector<Language> languages() {
  if (support::windows_build()) return {{"code page 932", {"LC_ALL=ja_JP.UTF-8"}, "", false}};
  std::vector<Language> all = {{"C", {"LC_ALL=C"}, "", false}};
  struct Wanted {
    const char* charmap;
    const char* name;
    const char* charset;
  };
  // The C library that qemu-user runs converts only UTF-8 (it has no gconv modules).
  std::vector<Wanted> wanted = {{"UTF-8", "ja_JP.UTF-8", "UTF-8"}};
  if (!support::under_qemu()) {
    wanted.push_back({"SHIFT_JIS", "ja_JP.SJIS", "SHIFT_JIS"});
    wanted.push_back({"EUC-JP", "ja_JP.eucJP", "EUC-JP"});
    wanted.push_back({"WINDOWS-31J", "ja_JP.WINDOWS-31J", "WINDOWS-31J"});
  }
  for (const Wanted& w : wanted)
    if (const auto env = support::locale_if_made("ja_JP", w.charmap, w.name))
      all.push_back({w.name, *env, w.charset, true});
  return all;
}

// The message in the language: English, or the Japanese (given in UTF-8) in the locale's
// character set.
std::string in(const Language& language, const std::string& english, const std::string& japanese) {
  return language.japanese ? support::converted(japanese, language.charset) : english;
}

// What a case expects: on standard output (data; on Windows the message too) and as its
// message, and the status.
struct Expected {
  std::string out;
  std::string message;
  int status;
};

// The Windows build's fixed line names no reason: for a file that cannot be opened (status 3)
// and a command that cannot start (status 5) the system's reason follows on standard error, as
// one line of the system's words.
bool windows_reason(const std::string& err, int status) {
  if (status != 3 && status != 5) return err.empty();
  const bool one_line = !err.empty() && err.find('\n') == err.size() - 1;
  return one_line &&
         (err.starts_with("linesift: cannot open ") || err.starts_with("hitjump: cannot open ") ||
          err.starts_with("hitjump: cannot start the command: "));
}

void expect(const support::Result& r, const Expected& e, const std::string& what) {
  if (support::messages_on_stdout()) {
    EXPECT_EQ(r.out, text(e.out + e.message)) << what;
    EXPECT_TRUE(windows_reason(r.err, e.status)) << what << ": " << r.err;
  } else {
    EXPECT_EQ(r.out, e.out) << what;
    EXPECT_EQ(r.err, e.message) << what;
  }
  EXPECT_EQ(r.status, e.status) << what;
}

// The languages to run in; the Japanese ones are left out, and the test reported skipped at
// its end, where the build has no catalogues (no msgfmt).
std::vector<Language> languages_to_run(bool& skipped) {
  std::vector<Language> run;
  skipped = false;
  for (Language& language : languages()) {
    if (language.japanese && !support::translated_build())
      skipped = true;
    else
      run.push_back(std::move(language));
  }
  return run;
}

const std::string linesift_usage =
    "[usage] linesift (keyword) (path)\n"
    "[usage] linesift (keyword) (path) (num)\n";
const std::string linesift_usage_ja =
    "[使い方] linesift (キーワード) (パス)\n"
    "[使い方] linesift (キーワード) (パス) (番号)\n";
// The words after the path in the Windows message "PATH が見つかりません".
const std::string not_found_cp932 =
    " \x82\xAA\x8C\xA9\x82\xC2\x82\xA9\x82\xE8\x82\xDC\x82\xB9\x82\xF1\n";

// linesift for a file that cannot be opened, for the error number code.
std::string linesift_cannot_open(const Language& language, const std::string& path, int code) {
  if (support::windows_build()) return path + not_found_cp932;
  return "linesift: " + path + ": " + support::system_reason(code, language.env) + "\n";
}

TEST(Messages, LinesiftInEachLanguage) {
  const std::string log = support::fixture("messages.log", "a x\nb\n");
  const std::string missing = support::temp_dir() + "/missing.log";
  const std::string folder = support::temp_dir();
  bool skipped = false;
  for (const Language& language : languages_to_run(skipped)) {
    const std::string usage = in(language, linesift_usage, linesift_usage_ja);
    struct Case {
      const char* name;
      std::vector<std::string> args;
      Expected expected;
    };
    const std::vector<Case> cases = {
        {"wrong call", {}, {"", usage, 2}},
        {"too many arguments", {"x", log, "1", "2"}, {"", usage, 2}},
        {"num no whole number",
         {"x", log, "abc"},
         {"",
          usage + in(language, "linesift: num is not a whole number: abc\n",
                     "linesift: 番号が整数ではありません: abc\n"),
          2}},
        {"missing file", {"x", missing}, {"", linesift_cannot_open(language, missing, ENOENT), 3}},
        {"directory", {"x", folder}, {"", linesift_cannot_open(language, folder, EISDIR), 3}},
        // Selected lines alone on standard output.
        {"lines", {"x", log}, {text("a x\n"), "", 0}},
    };
    for (const Case& c : cases) {
      const auto r = support::run(support::linesift_path(), c.args, {language.env});
      expect(r, c.expected, language.name + ": " + c.name);
    }
  }
  if (skipped) GTEST_SKIP() << "no catalogues in this build (msgfmt): Japanese left out";
}

const std::string hitjump_usage = "[usage] hitjump path#keyword\n";

// A copy of hitjump in a folder of its own, with hitjump.ini holding settings unless that is
// null: hitjump looks for it beside the program.
std::string hitjump_in(const std::string& name, const std::string* settings) {
  const std::string dir = support::temp_dir() + "/" + name;
  fs::create_directories(dir);
  const fs::path built = support::hitjump_path();
  const std::string program = dir + "/" + built.filename().string();
  fs::copy_file(built, program, fs::copy_options::overwrite_existing);
  if (settings) support::fixture(name + "/hitjump.ini", *settings);
  return program;
}

// The line that names the places where hitjump.ini was looked for, in the language.
std::string places_line(const Language& language, const std::vector<std::string>& places) {
  if (places.size() == 2)
    return in(language, "hitjump: no hitjump.ini in " + places[0] + " or " + places[1] + "\n",
              "hitjump: " + places[0] + " にも " + places[1] + " にも hitjump.ini がありません\n");
  return in(
      language,
      "hitjump: no hitjump.ini in " + places[0] + ", " + places[1] + " or " + places[2] + "\n",
      "hitjump: " + places[0] + "、" + places[1] + "、" + places[2] +
          " のどこにも hitjump.ini がありません\n");
}

TEST(Messages, HitjumpInEachLanguage) {
  const std::string log = support::fixture("messages-hj.log", "a\nkey\n");
  const std::string missing = support::temp_dir() + "/missing-hj.log";
  const std::string folder = support::temp_dir();
  const std::string empty_settings;
  const std::string unstartable = "/nonexistent/editor %s\n";
  const std::string none = hitjump_in("msg-none", nullptr);
  const std::string empty = hitjump_in("msg-empty", &empty_settings);
  const std::string cannot_start = hitjump_in("msg-unstartable", &unstartable);
  // Where a run of none looks for hitjump.ini: beside it, in the user's settings folder
  // (none without XDG_CONFIG_HOME and HOME) and in the system's.
  const std::string beside = fs::path(none).parent_path().string() + "/hitjump.ini";
  const std::string user = support::temp_dir() + "/no-settings-here/hitjump/hitjump.ini";
  const std::string system = support::temp_dir() + "/no-system-settings-here/hitjump.ini";
  bool skipped = false;
  struct Run {
    std::string what;
    Expected expected;
    pid_t pid;
    bool places_first;  // Windows: the places of hitjump.ini are named on standard error first
  };
  std::vector<Run> runs;
  for (const Language& language : languages_to_run(skipped)) {
    const std::string usage = in(language, hitjump_usage, "[使い方] hitjump パス#キーワード\n");
    auto cannot_open = [&](const std::string& path, int code) {
      if (support::windows_build()) return "not found " + path + "\n";
      return "hitjump: " + path + ": " + support::system_reason(code, language.env) + "\n";
    };
    // Linux: the places named on standard error before the message.
    auto no_settings = [&](const std::vector<std::string>& places) {
      const std::string message =
          in(language, "not found hitjump.ini\n", "hitjump.ini が見つかりません\n");
      return support::windows_build() ? message : places_line(language, places) + message;
    };
    struct Case {
      const char* name;
      std::string program;
      std::vector<std::string> args;
      Expected expected;
      std::vector<std::string> env = {};
      bool names_places = false;  // hitjump.ini was looked for
    };
    std::vector<Case> cases = {
        {"wrong call", none, {}, {"", usage, 2}},
        {"no #", none, {"no-hash"}, {"", usage, 2}},
        {"missing file", none, {missing + "#key"}, {"", cannot_open(missing, ENOENT), 3}},
        {"directory", none, {folder + "#key"}, {"", cannot_open(folder, EISDIR), 3}},
        {"no hitjump.ini",
         none,
         {log + "#key"},
         {"", no_settings({beside, user, system}), 4},
         {},
         true},
        {"no hitjump.ini, no user's folder",
         none,
         {log + "#key"},
         {"", no_settings({beside, system}), 4},
         {"XDG_CONFIG_HOME=", "HOME="},
         true},
        {"empty hitjump.ini",
         empty,
         {log + "#key"},
         {"", in(language, "no command in hitjump.ini\n", "hitjump.ini にコマンドがありません\n"),
          4}},
    };
    // qemu-user runs posix_spawn's vfork as a fork: a failed exec goes unseen there.
    if (!support::under_qemu())
      cases.push_back(
          {"command that cannot start",
           cannot_start,
           {log + "#key"},
           {"/nonexistent/editor " + log + "\n",
            support::windows_build() ? "cannot start the command\n"
                                     : in(language, "hitjump: cannot start the command: ",
                                          "hitjump: コマンドを起動できません: ") +
                                           support::system_reason(ENOENT, language.env) + "\n",
            5}});
    // All at once: each run pauses 500 ms.
    for (const Case& c : cases) {
      std::vector<std::string> env = language.env;
      env.insert(env.end(), c.env.begin(), c.env.end());
      runs.push_back({language.name + ": " + c.name, c.expected,
                      support::start(c.program, c.args, {env}),
                      support::windows_build() && c.names_places});
    }
  }
  for (Run& run : runs) {
    support::Result r = support::finish(run.pid);
    if (run.places_first) {
      // Windows writes where hitjump.ini goes and what it holds, on lines of their own
      // (hitjump_windows_e2e_test.cpp), before the message.
      EXPECT_NE(r.err.find("hitjump.ini"), std::string::npos) << run.what << ": " << r.err;
      r.err.clear();
    }
    expect(r, run.expected, run.what);
  }
  if (skipped) GTEST_SKIP() << "no catalogues in this build (msgfmt): Japanese left out";
}

// The lines that a run adds on standard error without ending it wrongly: a keyword that
// hitjump finds in no line, and a wrong call of linesift that looks like one with options.
TEST(Messages, NoticesInEachLanguage) {
  if (support::windows_build()) GTEST_SKIP() << "the Windows build's messages are not translated";
  const std::string log = support::fixture("notices.log", "a\nkey\n");
  const std::string settings = "true %d\n";
  const std::string hitjump = hitjump_in("msg-notices", &settings);
  bool skipped = false;
  for (const Language& language : languages_to_run(skipped)) {
    auto r = support::run(hitjump, {log + "#absent"}, {language.env});
    EXPECT_EQ(r.err, in(language, "hitjump: absent not found in " + log + "; opening line 1\n",
                        "hitjump: absent は " + log + " にありません。1 行目を開きます\n"))
        << language.name;
    EXPECT_EQ(r.status, 0) << language.name;
    r = support::run(support::linesift_path(), {"-i", "error", log}, {language.env});
    EXPECT_TRUE(r.err.ends_with(in(language, "linesift takes no options: KEYWORD PATH [N]\n",
                                   "linesift にオプションはありません: キーワード パス [番号]\n")))
        << language.name << ": " << r.err;
    EXPECT_EQ(r.status, 2) << language.name;
  }
  if (skipped) GTEST_SKIP() << "no catalogues in this build (msgfmt): Japanese left out";
}

// The command in front of a program that runs it as a user without access to a file of this
// test run that its owner cannot read either: nobody (through setpriv) where the tests run as
// root, nothing otherwise; no value where the tests run as root without setpriv.
std::optional<std::vector<std::string>> as_user_without_access() {
  if (geteuid() != 0) return std::vector<std::string>{};
  if (!fs::exists("/usr/bin/setpriv")) return std::nullopt;
  return std::vector<std::string>{"/usr/bin/setpriv", "--reuid=65534", "--regid=65534",
                                  "--clear-groups", "--"};
}

// A file that exists but cannot be read, and the reason that the system gives.
TEST(Messages, AFileThatCannotBeRead) {
  if (support::windows_build())
    GTEST_SKIP() << "file permissions are POSIX (Wine runs as the user it is)";
  const std::optional<std::vector<std::string>> as_user = as_user_without_access();
  if (!as_user) GTEST_SKIP() << "runs as root: needs setpriv to run the programs as nobody";
  const std::vector<std::string>& way = *as_user;
  // Folders that the user can pass through: the files in them are what it cannot read.
  if (!way.empty())
    fs::permissions(support::temp_dir(),
                    fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec);
  const std::string log = support::fixture("locked.log", "a x\n");
  fs::permissions(log, fs::perms::owner_read | fs::perms::owner_write);
  if (way.empty()) fs::permissions(log, fs::perms::none);
  const std::string hitjump = hitjump_in("msg-locked", nullptr);

  auto run = [&](const std::string& program, const std::vector<std::string>& args,
                 const std::vector<std::string>& env) {
    std::vector<std::string> command = way;
    const char* runner = std::getenv("TEST_RUNNER");
    if (!way.empty() && runner && *runner) command.push_back(runner);
    command.push_back(program);
    command.insert(command.end(), args.begin(), args.end());
    return support::run(command[0], {command.begin() + 1, command.end()},
                        {.env = env, .host = !way.empty()});
  };
  // The user may be unable to run the programs where they are built.
  if (!way.empty() && run(support::linesift_path(), {"--version"}, {}).status != 0)
    GTEST_SKIP() << "nobody cannot run " << support::linesift_path();

  bool skipped = false;
  for (const Language& language : languages_to_run(skipped)) {
    const std::string reason = support::system_reason(EACCES, language.env);
    auto r = run(support::linesift_path(), {"x", log}, language.env);
    expect(r, {"", "linesift: " + log + ": " + reason + "\n", 3}, language.name + ": linesift");
    r = run(hitjump, {log + "#x"}, language.env);
    expect(r, {"", "hitjump: " + log + ": " + reason + "\n", 3}, language.name + ": hitjump");
    if (!language.japanese) {
      EXPECT_EQ(reason, "Permission denied");
    }
  }
  if (skipped) GTEST_SKIP() << "no catalogues in this build (msgfmt): Japanese left out";
}

}  // namespace
