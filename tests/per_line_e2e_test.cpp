// Logs whose lines are each read in their own encoding, in a Japanese UTF-8 locale: UTF-8 with
// a damaged character, code page 932, EUC-JP and their mixes, from a file and from a pipe;
// linesift and hitjump agree on every line, and the lines go out in UTF-8.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "support.h"

namespace {

namespace fs = std::filesystem;

support::Result sift(const std::vector<std::string>& args, const std::vector<std::string>& env) {
  return support::run(support::linesift_path(), args, {.env = env});
}

// ja_JP.UTF-8, lines written in UTF-8.
std::vector<std::string> japanese() {
  std::vector<std::string> env = support::made_locale("ja_JP", "UTF-8", "ja_JP.UTF-8");
  env.push_back("LINESIFT_OUTPUT=");
  return env;
}

// The line hitjump opens for keyword in path, through a recorder of the line number.
std::string hitjump_line(const std::string& path, const std::string& keyword,
                         const std::vector<std::string>& env) {
  const std::string dir = support::temp_dir() + "/per-line-hitjump";
  fs::create_directories(dir);
  const std::string recorder = support::fixture("per-line-hitjump/rec",
                                                "#!/bin/sh\nprintf '%s' \"$1\" > \"$0.tmp\"\n"
                                                "mv \"$0.tmp\" \"$0.out\"\n");
  fs::permissions(recorder, fs::perms::owner_all);
  support::fixture("per-line-hitjump/hitjump.ini", recorder + " %d");
  const std::string program = dir + "/hitjump";
  fs::copy_file(support::hitjump_path(), program, fs::copy_options::overwrite_existing);
  fs::remove(recorder + ".out");
  const support::Result r = support::run(program, {path + "#" + keyword}, {.env = env});
  if (r.status != 0) return "status " + std::to_string(r.status) + ": " + r.err;
  return support::wait_for_file(recorder + ".out");
}

bool skipped_here() {
  return support::windows_build() || support::under_qemu();
}

// A logger's byte limit cuts one character of a UTF-8 log: only that line is read in code page
// 932; every other line is found, the N-th is the N-th grep finds, and hitjump agrees.
TEST(LinesInTheirOwnEncoding, ACutCharacterCostsOnlyItsLine) {
  if (skipped_here()) GTEST_SKIP() << "Linux natively: per-line readings of a Japanese locale";
  std::string log, want;
  for (int i = 1; i <= 2000; ++i) {
    const std::string line = i == 1001 ? "1001 接続 \xE5\x88\n" : std::to_string(i) + " 接続 ok\n";
    log += line;
    if (i != 1001) want += line;
  }
  const std::string path = support::fixture("per-line-cut.log", log);
  const auto env = japanese();
  const auto all = sift({"接続", path}, env);
  EXPECT_EQ(all.out, want);
  EXPECT_EQ(all.status, 0);
  EXPECT_EQ(sift({"接続", path, "1001"}, env).out, "1002 接続 ok\n");
  // The cut line alone lacks it, read in code page 932 and written in UTF-8.
  const auto inverted = sift({"接続", path, "0"}, env);
  EXPECT_TRUE(inverted.out.starts_with("1001 ")) << inverted.out;
  EXPECT_EQ(std::count(inverted.out.begin(), inverted.out.end(), '\n'), 1);
  EXPECT_EQ(hitjump_line(path, "48 接続", env), "48");
  EXPECT_EQ(hitjump_line(path, "1002 接続", env), "1002");
}

// Lines in UTF-8, code page 932 and EUC-JP in one log: each found by the keyword typed in UTF-8,
// and written in UTF-8. A line of EUC-JP kanji that is no code page 932 text (異常 ends in EF,
// a lead byte there) is EUC-JP; the hiragana line after it is valid in both and goes with it.
TEST(LinesInTheirOwnEncoding, AMixedLogIsReadLineByLine) {
  if (skipped_here()) GTEST_SKIP() << "Linux natively: per-line readings of a Japanese locale";
  const std::string log = "start\n" + support::converted("エラー 接続 sjis\n", "CP932") +
                          "エラー utf8\n" + support::converted("エラー 異常 euc\n", "EUC-JP") +
                          support::converted("エラー です\n", "EUC-JP") + "end\n";
  const std::string path = support::fixture("per-line-mixed.log", log);
  const auto env = japanese();
  const auto r = sift({"エラー", path}, env);
  EXPECT_EQ(r.out, "エラー 接続 sjis\nエラー utf8\nエラー 異常 euc\nエラー です\n");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(sift({"エラー", path, "4"}, env).out, "エラー です\n");
  EXPECT_EQ(sift({"エラー", path, "5"}, env).status, 1);
  EXPECT_EQ(sift({"エラー", path, "0"}, env).out, "start\nend\n");
  EXPECT_EQ(hitjump_line(path, "異常", env), "4");
  EXPECT_EQ(hitjump_line(path, "です", env), "5");
  // Into a pipe as stored, where asked.
  std::vector<std::string> stored = env;
  stored.push_back("LINESIFT_OUTPUT=bytes");
  EXPECT_EQ(sift({"utf8", path}, stored).out, "エラー utf8\n");
  EXPECT_EQ(sift({"sjis", path}, stored).out, support::converted("エラー 接続 sjis\n", "CP932"));
  // A keyword of the same bytes in every reading, in lines of code page 932 and UTF-8 alone:
  // each line written goes out from its own encoding.
  const std::string two = "start\n" + support::converted("エラー 接続 sjis\n", "CP932") +
                          "エラー utf8 s\n" + support::converted("異常 s\n", "CP932") + "end\n";
  const std::string two_path = support::fixture("per-line-two.log", two);
  EXPECT_EQ(sift({"s", two_path}, env).out, "start\nエラー 接続 sjis\nエラー utf8 s\n異常 s\n");
  EXPECT_EQ(sift({"s", two_path, "4"}, env).out, "異常 s\n");
}

// A first line of 4,095 bytes whose only byte above 0x7F is its last but one, arriving in a
// pipe in two writes: the code page 932 line is judged whole.
TEST(LinesInTheirOwnEncoding, ALineThatArrivesInTwoWritesIsJudgedWhole) {
  if (skipped_here()) GTEST_SKIP() << "Linux natively: per-line readings of a Japanese locale";
  const std::string first = support::fixture("per-line-pe1.bin", std::string(4094, 'a') + "\xE0");
  const std::string rest = support::fixture(
      "per-line-pe2.bin", "\x40 rest\n" + support::converted("x エラー y\n", "CP932"));
  std::vector<std::string> env = japanese();
  env.push_back("LS=" + support::linesift_path());
  env.push_back("PE1=" + first);
  env.push_back("PE2=" + rest);
  const auto r = support::run(
      "sh", {"-c", "(cat \"$PE1\"; sleep 0.3; cat \"$PE2\") | \"$LS\" エラー -"},
      {.env = env, .host = true});
  EXPECT_EQ(r.out, "x エラー y\n");
  EXPECT_EQ(r.status, 0);
}

// LINESIFT_ENCODING by any name the C library takes: the aliases get their encoding's rule.
TEST(LinesInTheirOwnEncoding, AnyNameOfAnEncodingHasItsCharacterRule) {
  if (skipped_here()) GTEST_SKIP() << "Linux natively: the C library's names";
  // エラー in code page 932 holds a G as a second byte; the G of its own is on line 3.
  const std::string path = support::fixture("per-line-alias.log", "abc\n\x83G\x83\x89\x81[ x\nzzz G\n");
  const std::vector<std::string> cp932 = {"MS932", "CP932", "SHIFT_JIS", "SJIS-WIN",
                                          "CSSHIFTJIS", "MS_KANJI", "WINDOWS-31J",
                                          "CP932//TRANSLIT", "IBM943"};
  for (const std::string& name : cp932) {
    const auto r = sift({"G", path, "1"}, {"LC_ALL=C.UTF-8", "LINESIFT_ENCODING=" + name});
    EXPECT_EQ(r.out, "zzz G\n") << name;
    EXPECT_EQ(r.status, 0) << name;
  }
  const auto euc = sift({"G", path, "1"}, {"LC_ALL=C.UTF-8", "LINESIFT_ENCODING=EUC-JP"});
  for (const std::string name : {"UJIS", "EUCJP-MS", "EUCJP-WIN"}) {
    const auto r = sift({"G", path, "1"}, {"LC_ALL=C.UTF-8", "LINESIFT_ENCODING=" + name});
    EXPECT_EQ(r.out, euc.out) << name;
    EXPECT_EQ(r.status, euc.status) << name;
  }
  for (const std::string name : {"UTF-16", "ISO-2022-JP", "NO-SUCH-SET"}) {
    const auto r = sift({"G", path}, {"LC_ALL=C.UTF-8", "LINESIFT_ENCODING=" + name});
    EXPECT_EQ(r.status, 2) << name;
    EXPECT_EQ(r.err, "linesift: LINESIFT_ENCODING names no encoding known here: " + name + "\n");
  }
}

// UTF-16LE lines into a pipe: UTF-8 text, one line feed a line (上 is U+4E0A, whose low byte is
// 0A); as stored where asked.
TEST(LinesInTheirOwnEncoding, Utf16LinesGoIntoAPipeAsText) {
  if (skipped_here()) GTEST_SKIP() << "Linux natively";
  const std::string path = support::fixture(
      "per-line-u16.log", "\xFF\xFE" + support::utf16(u"ERROR \u4E0A\u4E0A\nINFO\nERROR \u4E0A x\n"));
  const auto r = sift({"ERROR", path}, {"LC_ALL=C.UTF-8", "LINESIFT_OUTPUT="});
  EXPECT_EQ(r.out, "ERROR 上上\nERROR 上 x\n");
  const auto stored = sift({"ERROR", path}, {"LC_ALL=C.UTF-8", "LINESIFT_OUTPUT=bytes"});
  EXPECT_EQ(stored.out, "\xFF\xFE" + support::utf16(u"ERROR \u4E0A\u4E0A\nERROR \u4E0A x\n"));
  // Under C the bytes as stored.
  EXPECT_EQ(sift({"ERROR", path}, {"LC_ALL=C", "LINESIFT_OUTPUT="}).out, stored.out);
}

// A code page 932 log whose lines with the keyword are ASCII and code page 932 by turns goes
// out converted in a few large writes: a line of ASCII reads alike in either, and changes
// neither the converter nor the writes.
TEST(LinesInTheirOwnEncoding, ConvertedLinesGoOutInLargeWrites) {
  if (skipped_here() || !fs::exists("/usr/bin/strace")) GTEST_SKIP() << "Linux natively, strace";
  // LeakSanitizer does not run under ptrace, and fails the program at its end.
  if (support::sanitized_build()) GTEST_SKIP() << "the sanitizers do not run under strace";
  std::string log, want;
  for (int i = 0; i < 2000; ++i) {
    const std::string line = std::to_string(i) + (i % 2 ? " WARN エラー\n" : " WARN C:\\x ~\n");
    log += support::converted(line, "CP932");
    want += line;
  }
  const std::string path = support::fixture("per-line-writes.log", log);
  const std::string trace = support::temp_dir() + "/per-line-writes.trace";
  std::vector<std::string> args = {"-f", "-qq", "-e", "trace=write", "-o", trace,
                                   support::linesift_path(), "WARN", path};
  support::Options options{.env = japanese()};
  options.host = true;
  const auto r = support::run("strace", args, options);
  EXPECT_EQ(r.out, want);
  EXPECT_EQ(r.status, 0);
  const std::string calls = support::read_file(trace);
  EXPECT_LT(std::count(calls.begin(), calls.end(), '\n'), 10) << calls.substr(0, 2000);
}

}  // namespace
