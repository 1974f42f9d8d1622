// --version, alone on the command line, of both programs: the version, then the licence; in
// every other argument shape it is an ordinary argument.
#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <vector>

#include "support.h"

namespace {

using support::text;

const std::string linesift_usage =
    "[usage] linesift (keyword) (path)\n"
    "[usage] linesift (keyword) (path) (num)\n";

struct VersionCase {
  const char* name;
  bool hitjump;
  std::vector<std::string> args;
  std::string out;
  int status;
};

const std::string licence_line =
    "Copyright (c) 2026 The linesift-hitjump authors; released under the MIT licence.\n";

TEST(Version, OnlyAsTheSoleArgument) {
  const std::string version = LOGTOOLS_VERSION;
  const std::string log = support::fixture("version.log", "a\nrun --version now\nb\n");
  const std::vector<VersionCase> cases = {
      {"linesift", false, {"--version"}, "linesift " + version + "\n" + licence_line, 0},
      {"hitjump", true, {"--version"}, "hitjump " + version + "\n" + licence_line, 0},
      {"linesift-keyword", false, {"--version", log}, "run --version now\n", 0},
      {"linesift-keyword-num", false, {"--version", log, "2"}, "", 1},
      {"hitjump-extra", true, {"--version", "x"}, "[usage] hitjump path#keyword\n", 2},
  };
  for (const VersionCase& c : cases) {
    const auto r =
        support::run(c.hitjump ? support::hitjump_path() : support::linesift_path(), c.args);
    // The usage of a wrong call is a message; the rest is output.
    const bool on_stdout = c.status != 2 || support::messages_on_stdout();
    EXPECT_EQ(on_stdout ? r.out : r.err, text(c.out)) << c.name;
    EXPECT_EQ(on_stdout ? r.err : r.out, "") << c.name;
    EXPECT_EQ(r.status, c.status) << c.name;
  }
}

// --help alone: the usage lines and a description on standard output, status 0. In every
// other argument shape it is an ordinary argument.
TEST(Version, HelpOnlyAsTheSoleArgument) {
  auto r = support::run(support::linesift_path(), {"--help"});
  EXPECT_EQ(r.out.substr(0, text(linesift_usage).size()), text(linesift_usage));
  EXPECT_NE(r.out.find("A path of - reads standard"), std::string::npos) << r.out;
  EXPECT_EQ(r.out.back(), '\n');
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "");

  const std::string log = support::fixture("help.log", "a\nsee --help\n");
  r = support::run(support::linesift_path(), {"--help", log});
  EXPECT_EQ(r.out, text("see --help\n"));
  EXPECT_EQ(r.status, 0);
  // A wrong call whose keyword looks like an option: the usage, and a line on standard error
  // that there are none.
  // On Windows standard error is a text stream, whose line ends in CR LF.
  const std::string no_options = "linesift takes no options: KEYWORD PATH [N]\n";
  for (const char* option : {"-h", "--versions"}) {
    r = support::run(support::linesift_path(), {option});
    if (support::messages_on_stdout()) {
      EXPECT_EQ(r.out, text(linesift_usage)) << option;
      EXPECT_EQ(r.err, text(no_options)) << option;
    } else {
      EXPECT_EQ(r.err, linesift_usage + no_options) << option;
    }
    EXPECT_EQ(r.status, 2) << option;
  }
  // grep's habit, linesift -i error app.log: the num that is no whole number is the path.
  r = support::run(support::linesift_path(), {"-i", "error", log});
  const std::string bad_num = linesift_usage + "linesift: num is not a whole number: " + log + "\n";
  if (support::messages_on_stdout()) {
    EXPECT_EQ(r.out, text(bad_num));
    EXPECT_EQ(r.err, text(no_options));
  } else {
    EXPECT_EQ(r.err, bad_num + no_options);
  }
  EXPECT_EQ(r.status, 2);
  // A keyword that begins with '-' in a right call is a keyword.
  r = support::run(support::linesift_path(), {"-i", log});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out + r.err, "");
}

// --help and --version that cannot be written end as any other write error of the program:
// status 4 for linesift, 6 for hitjump, and one line naming the error.
TEST(Version, AFailedWriteIsTheWriteErrorStatus) {
  // The Windows build names the error in the system's words, which Wine chooses.
  auto names_error = [](const std::string& err, const std::string& program) {
    const std::string line = program + ": cannot write to standard output: ";
    if (support::windows_build()) return err.starts_with(line) && err.find('\n') == err.size() - 1;
    return err == line + support::system_reason(ENOSPC) + "\n";
  };
  for (const char* option : {"--help", "--version"}) {
    auto r = support::run(support::linesift_path(), {option}, {{}, "/dev/null", "/dev/full", ""});
    EXPECT_EQ(r.status, 4) << option;
    EXPECT_TRUE(names_error(r.err, "linesift")) << option << ": " << r.err;
    r = support::run(support::hitjump_path(), {option}, {{}, "/dev/null", "/dev/full", ""});
    EXPECT_EQ(r.status, 6) << option;
    EXPECT_TRUE(names_error(r.err, "hitjump")) << option << ": " << r.err;
  }
}

}  // namespace
