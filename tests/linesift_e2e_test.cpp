// linesift run from outside on fixture files: exact output bytes and exit statuses.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "guessed_encodings.h"
#include "multibyte_locales.h"
#include "support.h"

namespace {

using support::text;

const std::string usage =
    "[usage] linesift (keyword) (path)\n"
    "[usage] linesift (keyword) (path) (num)\n";
// The words after the path in "PATH が見つかりません".
const std::string not_found_cp932 =
    " \x82\xAA\x8C\xA9\x82\xC2\x82\xA9\x82\xE8\x82\xDC\x82\xB9\x82\xF1\n";
const std::string bom = "\xFF\xFE";

// Environment settings for the native build; the Windows build runs in Wine's own locale.
std::vector<std::string> native_env(std::vector<std::string> env) {
  return support::windows_build() ? std::vector<std::string>{} : env;
}

support::Result sift(const std::vector<std::string>& args, const support::Options& options = {}) {
  return support::run(support::linesift_path(), args, options);
}

struct Case {
  const char* name;
  std::string file;
  std::vector<std::string> args;  // after keyword and path: the num, if any
  std::string keyword;
  std::string out;
  int status;
};

void expect_cases(const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    const std::string path = support::fixture(std::string("case-") + c.name, c.file);
    std::vector<std::string> args{c.keyword, path};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const auto r = sift(args);
    EXPECT_EQ(r.out, c.out) << c.name;
    EXPECT_EQ(r.status, c.status) << c.name;
    EXPECT_EQ(r.err, "") << c.name;
  }
}

TEST(LinesiftCommandLine, UsageForAWrongArgumentCount) {
  const std::vector<std::vector<std::string>> counts = {
      {}, {"k"}, {"k", "p", "1", "x"}, {"k", "p", "1", "x", "y"}};
  for (const auto& args : counts) {
    const auto r = sift(args);
    EXPECT_EQ(support::messages(r), text(usage)) << args.size();
    if (!support::messages_on_stdout()) {
      EXPECT_EQ(r.out, "") << args.size();
    }
    EXPECT_EQ(r.status, 2) << args.size();
  }
}

// A file that cannot be opened, as the programs write it where they run by default. Linux:
// "linesift: PATH: REASON" on standard error, in English under C.UTF-8. Windows: the path and
// "が見つかりません" in code page 932 bytes on standard output, into a file or a pipe whatever
// the code page.
std::string cannot_open(const std::string& path, const std::string& reason) {
  return support::windows_build() ? text(path + not_found_cp932)
                                  : "linesift: " + path + ": " + reason + "\n";
}

TEST(LinesiftCommandLine, OpenFailureNamesThePath) {
  const std::string missing = support::temp_dir() + "/no such.log";
  auto r = sift({"x", missing});
  EXPECT_EQ(support::messages(r), cannot_open(missing, "No such file or directory"));
  if (!support::messages_on_stdout()) {
    EXPECT_EQ(r.out, "");
  }
  EXPECT_EQ(r.status, 3);

  r = sift({"x", support::temp_dir()});
  EXPECT_EQ(support::messages(r), cannot_open(support::temp_dir(), "Is a directory"));
  if (!support::messages_on_stdout()) {
    EXPECT_EQ(r.out, "");
  }
  EXPECT_EQ(r.status, 3);
  // Windows: the fixed line names no reason; the system's, one line, goes to standard error.
  if (support::windows_build()) {
    EXPECT_TRUE(r.err.starts_with("linesift: cannot open " + support::temp_dir() + ": ") &&
                r.err.find('\n') == r.err.size() - 1)
        << r.err;
  }
}

// Linux: the message in English wherever no catalogue has the locale's language, the system's
// reason in the locale's character set (the Japanese locales are in the table of
// messages_e2e_test.cpp). Windows: the code page 932 bytes whatever the code page.
TEST(LinesiftCommandLine, OpenFailureMessageInEachLocale) {
  const std::string missing = support::temp_dir() + "/gone.log";
  struct LocaleCase {
    const char* name;
    std::vector<std::string> env;
  };
  std::vector<LocaleCase> cases;
  if (support::windows_build()) {
    cases = {{"code page 932", {"LC_ALL=ja_JP.UTF-8"}}, {"code page 1252", {"LC_ALL=en_US.UTF-8"}}};
  } else if (support::under_qemu()) {
    // The cross-built C library has no gconv modules: under qemu-user only UTF-8 converts.
    cases = {{"C", {"LC_ALL=C"}}, {"C.UTF-8", {"LC_ALL=C.UTF-8"}}};
  } else {
    cases = {
        {"C", {"LC_ALL=C"}},
        {"POSIX", {"LC_ALL=POSIX"}},
        {"C.UTF-8", {"LC_ALL=C.UTF-8"}},
        {"en_US.CP1252", support::made_locale("en_US", "CP1252")},
        {"en_US.UTF-8", support::made_locale("en_US", "UTF-8")},
    };
  }
  for (const LocaleCase& c : cases) {
    const auto r = sift({"x", missing}, {c.env});
    const std::string reason =
        support::windows_build() ? "" : support::system_reason(ENOENT, c.env);
    if (!support::windows_build()) {
      EXPECT_EQ(reason, "No such file or directory") << c.name;
    }
    EXPECT_EQ(support::messages(r), cannot_open(missing, reason)) << c.name;
    EXPECT_EQ(r.status, 3) << c.name;
  }
}

// Names that the ANSI code page cannot hold, and a path over MAX_PATH: on Windows they reach
// the program only in the wide command line.
TEST(LinesiftCommandLine, AnyFileNameOpens) {
  const std::string log = "a\nkey 1\n";
  const std::vector<std::string> paths = {
      support::fixture("\xED\x95\x9C\xEA\xB5\xAD\xEC\x96\xB4.log", log),  // 한국어.log
      support::fixture("log\xF0\x9F\x98\x80.log", log),                   // log😀.log
      support::fixture_of_length(300, 'l', log),
  };
  ASSERT_EQ(paths[2].size(), 300u);
  for (const std::string& path : paths) {
    const auto r = sift({"key", path});
    EXPECT_EQ(r.out, text("key 1\n")) << path;
    EXPECT_EQ(r.status, 0) << path;
  }
}

TEST(LinesiftCommandLine, OpenFailureNamesThePathAsTheCodePageGivesIt) {
  // 없음.log: two Hangul syllables, each a '?' in code page 932.
  const std::string missing = support::temp_dir() + "/\xEC\x97\x86\xEC\x9D\x8C.log";
  const auto r = sift({"x", missing});
  const std::string shown = support::windows_build() ? support::temp_dir() + "/??.log" : missing;
  EXPECT_EQ(support::messages(r), cannot_open(shown, "No such file or directory"));
  EXPECT_EQ(r.status, 3);
}

TEST(LinesiftSelection, WhatEachNumSelects) {
  const std::string log = "a x\nb\nc x\r\nd";
  const std::string all = "a x\nc x\r\n";
  const std::string inverted = "b\nd";
  expect_cases({
      {"all", log, {}, "x", text(all), 0},
      {"first", log, {"1"}, "x", text("a x\n"), 0},
      {"second", log, {"2"}, "x", text("c x\r\n"), 0},
      {"past-the-last", log, {"3"}, "x", "", 1},
      {"zero", log, {"0"}, "x", text(inverted), 0},
      {"negative", log, {"-1"}, "x", "", 1},
      {"blanks-and-plus", log, {" +2 "}, "x", text("c x\r\n"), 0},
      {"minus-zero", log, {"-0"}, "x", text(inverted), 0},
      // Exact beyond 32 bits: no wrapping to 0 (inverted) or to 1.
      {"2^32", log, {"4294967296"}, "x", "", 1},
      {"2^32+1", log, {"4294967297"}, "x", "", 1},
      {"int-max", log, {"2147483647"}, "x", "", 1},
      {"int-max+1", log, {"2147483648"}, "x", "", 1},
      {"past-64-bits", log, {"99999999999999999999"}, "x", "", 1},
      {"empty-keyword", log, {}, "", text(log), 0},
      {"empty-keyword-inverted", log, {"0"}, "", "", 0},
      {"last-line-unterminated", "q\nx end", {}, "x", "x end", 0},
      {"one-byte", "x", {"1"}, "x", "x", 0},
  });
}

// A num that is no whole number is a wrong call: the usage and a line naming it, where
// messages go, status 2, and the file is not read (it need not even exist).
TEST(LinesiftSelection, ANumThatIsNoWholeNumberIsAWrongCall) {
  const std::string path = support::fixture("bad-num.log", "a x\nb\n");
  for (const std::string num : {"-c", "\xEF\xBC\x92", "", "3x", "abc", "+-1", "1 2", " ", "3.0"}) {
    for (const std::string& file : {path, support::temp_dir() + "/no-such.log"}) {
      const auto r = sift({"x", file, num});
      // The Windows build names it in the code page, 932 under Wine's Japanese locale.
      const std::string shown =
          support::windows_build() && num == "\xEF\xBC\x92" ? "\x82\x51" : num;
      EXPECT_EQ(support::messages(r),
                text(usage + "linesift: num is not a whole number: " + shown + "\n"))
          << "'" << num << "'";
      if (!support::messages_on_stdout()) {
        EXPECT_EQ(r.out, "") << "'" << num << "'";
      }
      EXPECT_EQ(r.status, 2) << "'" << num << "'";
    }
  }
}

TEST(LinesiftSelection, EmptyKeywordOnAFileThatIsReadAhead) {
  // Over 1 MiB: read ahead on a second thread where two processors are free.
  std::string lines;
  for (int i = 1; i <= 200000; ++i) lines += std::to_string(i) + "\n";
  const std::string path = support::fixture("seq.log", lines);
  auto r = sift({"", path});
  EXPECT_TRUE(r.out == text(lines)) << r.out.size();
  EXPECT_EQ(r.status, 0);
  r = sift({"", path, "0"});
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.status, 0);
  r = sift({"", path, "5"});
  EXPECT_EQ(r.out, text("5\n"));
  EXPECT_EQ(r.status, 0);
}

TEST(LinesiftSelection, EmptyFile) {
  expect_cases({
      {"empty", "", {}, "x", "", 0},
      {"empty-1", "", {"1"}, "x", "", 1},
      {"empty-0", "", {"0"}, "x", "", 0},
  });
}

// A zero byte is text like any other: searched, and written with its line.
TEST(LinesiftByteText, ZeroBytesAreText) {
  const std::string log = std::string("ab\0cd x\nx\0tail\n", 15) + "q\n";
  expect_cases({
      {"after-zero", log, {}, "x", text(log.substr(0, 15)), 0},
      {"inverted", log, {"0"}, "x", text("q\n"), 0},
      // A crashed system's log: zero bytes, then the next boot's first line without a line
      // feed between them.
      {"zero-run", "a\n" + std::string(9000, '\0') + "boot x\nb\n", {"1"}, "x",
       text(std::string(9000, '\0') + "boot x\n"), 0},
  });
}

// A line runs to its line feed, however long: it is searched across every buffer edge and
// written whole.
TEST(LinesiftByteText, LongLinesAreWrittenWhole) {
  const std::string x4090(4090, 'x');
  const std::string y100(100, 'y');
  const std::string log = "first line\n" + x4090 + "ERROR" + y100 + "\nlast ERROR\n" +
                          std::string("ab\0cd ERROR\nnext\n", 17);
  const std::string long_line = x4090 + "ERROR" + y100 + "\n";
  const std::string a4095(4095, 'a');
  expect_cases({
      {"all", log, {}, "ERROR",
       text(long_line + "last ERROR\n" + std::string("ab\0cd ERROR\n", 12)), 0},
      {"inverted", log, {"0"}, "ERROR", text("first line\nnext\n"), 0},
      {"second", log, {"2"}, "ERROR", text("last ERROR\n"), 0},
      {"first", log, {"1"}, "ERROR", text(long_line), 0},
      // A keyword across byte 4095 of its line.
      {"across-4095", a4095 + "b\n", {}, "ab", text(a4095 + "b\n"), 0},
      {"lf-after-4095", a4095 + "\nb\n", {"2"}, "", text("b\n"), 0},
      // One line with two matches is one match.
      {"one-line-two-matches", a4095 + "ab\nb\n", {"2"}, "b", text("b\n"), 0},
      {"many-blocks", std::string(600000, 'q') + "K" + std::string(600000, 'r') + "\nK\n", {"1"},
       "K", text(std::string(600000, 'q') + "K" + std::string(600000, 'r') + "\n"), 0},
  });
}

TEST(LinesiftByteText, MarksOtherThanFFFEAreText) {
  expect_cases({
      // The mark's bytes are part of the first line; the 0 selection writes them back.
      {"fe-ff",
       "\xFE\xFF"
       "ab\nc\n",
       {"0"},
       "c",
       text("\xFE\xFF"
            "ab\n"),
       0},
      {"utf8-bom", "\xEF\xBB\xBFx\ny\n", {"1"}, "x", text("\xEF\xBB\xBFx\n"), 0},
  });
}

// Under a double-byte code page a keyword counts only where it begins a character; elsewhere
// (C, UTF-8, code page 1252) byte text is matched byte for byte. Natively the locales are made
// for the test; the Windows build runs under Wine in code page 932 and in 1252.
// env with the lines written as stored, not in the locale's character set.
std::vector<std::string> with_bytes_out(std::vector<std::string> env) {
  env.push_back("LINESIFT_OUTPUT=bytes");
  return env;
}

TEST(LinesiftByteText, UnderADoubleByteCodePageOnlyAtACharacterStart) {
  // カタログ更新: カ is 83 4A, a 'J' second.
  const std::string katakana = "09:02 \x83\x4A\x83\x5E\x83\x8D\x83\x4F\x8D\x58\x90\x56 OK\r\n";
  const std::string soft = "\x83\x5C\x83\x74\x83\x67\r\n";  // ソフト: 83 5C
  const std::string table = "\x95\x5C\x8E\xA6\r\n";         // 表示: 95 5C
  const std::string backslash = "C:\\logs\r\n";
  const std::string late = "\x83\x4A J\r\n";  // カ, then a 'J' of its own
  const std::string trail_a = "\x83\x41\r\n";
  const std::string method = "\x83\x81\x83\x5C\x83\x62\x83\x68\r\n";  // メソッド: 83 81 83 5C
  const std::string less = "a \x81\x83 b\r\n";                        // ＜ is 81 83
  const std::string path =
      support::fixture("dbcs.log", "09:01 ok\r\n" + katakana + soft + table + backslash + late +
                                       trail_a + method + less);
  struct KeywordCase {
    const char* name;
    std::string keyword;
    // The keyword as the Windows build is given it: typed in UTF-8, it arrives in the ANSI
    // code page. Empty where no character has those bytes.
    std::string typed;
    std::string double_byte;  // the lines written under a double-byte code page
    std::string single_byte;  // the lines written elsewhere
  };
  const std::vector<KeywordCase> keywords = {
      {"J", "J", "J", late, katakana + late},
      {"backslash", "\\", "\\", backslash, soft + table + backslash + method},
      // 4A 83: the end of カ and the start of タ. 81 83, ＜ of its own: the end of メ and the
      // start of ソ.
      {"across-characters", "\x4A\x83", "", "", katakana},
      {"across-into-a-character", "\x81\x83", "\xEF\xBC\x9C", less, method + less},
      {"whole-character", "\x83\x4A", "\xE3\x82\xAB", katakana + late, katakana + late},
      {"A", "A", "A", "", trail_a},
  };
  struct LocaleCase {
    const char* name;
    std::vector<std::string> env;
    bool double_byte;
  };
  std::vector<LocaleCase> locales;
  if (support::windows_build()) {
    locales = {{"code page 932", {"LC_ALL=ja_JP.UTF-8"}, true},
               {"code page 1252", {"LC_ALL=en_US.UTF-8"}, false}};
  } else {
    locales = {{"ja_JP.WINDOWS-31J", support::made_locale("ja_JP", "WINDOWS-31J"), true},
               // A line that is not UTF-8 is read in code page 932 in a Japanese UTF-8 locale,
               // where the C library converts to it (not that which qemu-user runs); the
               // lines go out as stored.
               {"ja_JP.UTF-8", with_bytes_out(support::made_locale("ja_JP", "UTF-8")),
                !support::under_qemu()},
               {"C", {"LC_ALL=C"}, false}};
    // The C library that qemu-user runs has no converter for Shift_JIS, and no such locale
    // loads there; WINDOWS-31J stands for code page 932 all the same.
    if (!support::under_qemu())
      locales.push_back(
          {"ja_JP.SJIS", support::made_locale("ja_JP", "SHIFT_JIS", "ja_JP.SJIS"), true});
  }
  for (const LocaleCase& locale : locales) {
    for (const KeywordCase& k : keywords) {
      // On Windows a keyword outside ASCII is run in code page 932 only, the code page of its
      // bytes.
      const bool ascii = k.keyword == k.typed;
      if (support::windows_build() && (k.typed.empty() || (!ascii && !locale.double_byte)))
        continue;
      const auto r = sift({support::windows_build() ? k.typed : k.keyword, path}, {locale.env});
      EXPECT_EQ(r.out, text(locale.double_byte ? k.double_byte : k.single_byte))
          << locale.name << " " << k.name;
      EXPECT_EQ(r.status, 0) << locale.name << " " << k.name;
    }
  }
}

// Under each multibyte locale that is not UTF-8, a line is selected only where the keyword
// begins a character of the locale's encoding: three- and four-byte characters included.
TEST(LinesiftByteText, LinesWhereTheKeywordBeginsACharacterUnderEachMultibyteLocale) {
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
    support::Options options;
    options.env = *env;
    const auto r = sift({c.keyword, path}, options);
    EXPECT_EQ(r.out, c.lines) << c.name;
    EXPECT_EQ(r.status, 0) << c.name << " " << r.err;
  }
  for (const std::string& locale : skipped)
    std::printf("skipped: localedef cannot make %s\n", locale.c_str());
}

// In a UTF-8 locale whose language has a legacy code page, a line that is not UTF-8 is read in
// that code page: the keyword typed in UTF-8 is written in it and matched by its rule, and the
// lines go into a pipe in UTF-8; with LINESIFT_OUTPUT=bytes as they are in the file.
// LINESIFT_ENCODING sets the encoding outright.
TEST(LinesiftByteText, ALogInTheLegacyCodePageOfAUtf8Locale) {
  if (support::windows_build()) GTEST_SKIP() << "Windows reads its ANSI code page";
  if (support::under_qemu()) GTEST_SKIP() << "the C library under qemu-user lacks these converters";
  for (const guessed::Case& c : guessed::cases()) {
    const auto env = guessed::environment_of(c);
    if (!env) continue;
    support::Options options{.env = *env};
    options.env.push_back("LINESIFT_OUTPUT=");  // the lines in the locale's character set
    const std::string log = support::converted(c.log, c.charset);
    const std::string path = support::fixture("guessed-" + c.name + ".log", log);
    const auto r = sift({c.keyword, path}, options);
    EXPECT_EQ(r.out, c.lines) << c.name;
    EXPECT_EQ(r.status, 0) << c.name << " " << r.err;
    const support::Options as_stored{.env = with_bytes_out(*env)};
    const auto stored = sift({c.keyword, path}, as_stored);
    EXPECT_EQ(stored.out, support::converted(c.lines, c.charset)) << c.name;
    // Every line without it, as in the file.
    const auto inverted = sift({c.keyword, path, "0"}, as_stored);
    EXPECT_EQ(inverted.out.size() + stored.out.size(), log.size()) << c.name;
  }
}

// A name of no encoding, or of one that is no byte text (ASCII is not as it is there, or comes
// between shifts), or on Windows a code page the system does not have: the same message on
// both systems, where each writes its messages.
TEST(LinesiftByteText, AnEncodingTheSystemDoesNotKnowIsAWrongCall) {
  const std::string path = support::fixture("any-encoding.log", "a\n");
  std::vector<std::string> names = {"NO-SUCH-CODE", "UTF-16", "ISO-2022-JP"};
  if (support::windows_build()) names.insert(names.end(), {"1200", "99999", "CP99999", "0"});
  for (const std::string& name : names) {
    const auto r = sift({"a", path}, {.env = {"LINESIFT_ENCODING=" + name}});
    EXPECT_EQ(support::messages(r),
              text("linesift: LINESIFT_ENCODING names no encoding known here: " + name + "\n"));
    if (!support::messages_on_stdout()) {
      EXPECT_EQ(r.out, "");
    }
    EXPECT_EQ(r.status, 2);
  }
}

// On Windows LINESIFT_ENCODING names a code page by its number or a name of its encoding; a
// match counts where it begins a character of that code page, and the wide keyword is written
// in it. (Linux takes the names iconv knows, tested with its locales.)
TEST(LinesiftByteText, TheCodePageLinesiftEncodingNamesOnWindows) {
  if (!support::windows_build()) GTEST_SKIP() << "Windows code page names";
  // G is also the trail byte of エ (83 47): only the line where it begins a character counts.
  const std::string sjis = support::fixture("named-cp932.log", "abc\n\x83G\x83\x89\x81[ x\nzzz G\n");
  for (const std::string name : {"932", "CP932", "MS932", "Shift_JIS", "sjis", "Windows-31J"}) {
    const auto r = sift({"G", sjis, "1"}, {.env = {"LINESIFT_ENCODING=" + name}});
    EXPECT_EQ(r.out, "zzz G\r\n") << name;
    EXPECT_EQ(r.status, 0) << name;
  }
  // A Japanese keyword in a UTF-8 log, after a character whose UTF-8 bytes end in a byte that
  // code page 932 takes for a lead byte (【 E3 80 90).
  const std::string utf8 = support::fixture(
      "named-utf8.log", "ok\n\xE3\x80\x90" "ERROR\xE3\x80\x91 \xE3\x82\xA8\xE3\x83\xA9\xE3\x83\xBC\nok\n");
  for (const std::string name : {"65001", "UTF-8", "utf8", "CP65001"}) {
    for (const std::string keyword : {"ERROR", "\xE3\x82\xA8\xE3\x83\xA9\xE3\x83\xBC"}) {
      const auto r = sift({keyword, utf8}, {.env = {"LINESIFT_ENCODING=" + name}});
      EXPECT_EQ(r.out, "\xE3\x80\x90" "ERROR\xE3\x80\x91 \xE3\x82\xA8\xE3\x83\xA9\xE3\x83\xBC\r\n")
          << name << " " << keyword;
      EXPECT_EQ(r.status, 0) << name;
    }
  }
  // A keyword with a character the code page lacks (ü in code page 932) is found nowhere,
  // rather than as a look-alike (u).
  const std::string latin = support::fixture("named-latin.log", "Gruesse u\nGr\xFC\xDF ok\n");
  const auto lacking =
      sift({"\xC3\xBC", latin, "1"}, {.env = {"LINESIFT_ENCODING=932"}});
  EXPECT_EQ(lacking.out, "");
  EXPECT_EQ(lacking.status, 1);
  const auto western = sift({"\xC3\xBC", latin}, {.env = {"LINESIFT_ENCODING=windows-1252"}});
  EXPECT_EQ(western.out, "Gr\xFC\xDF ok\r\n");
  EXPECT_EQ(western.status, 0);
}

// 0x1A is text: a file is read to its end on both systems, the line that holds one is written
// whole and counts as any other (Windows: CR LF in and out as before).
TEST(LinesiftByteText, A1AByteIsTextAndTheFileIsReadToItsEnd) {
  const std::string log = "a ok\r\nb \x1A ERROR one\r\nc ok\x1A\r\nd ERROR two\r\n\x1A";
  expect_cases({
      {"sub-all", log, {}, "ERROR", text("b \x1A ERROR one\r\nd ERROR two\r\n"), 0},
      {"sub-second", log, {"2"}, "ERROR", text("d ERROR two\r\n"), 0},
      {"sub-inverted", log, {"0"}, "ERROR", text("a ok\r\nc ok\x1A\r\n\x1A"), 0},
      {"sub-keyword", log, {}, "\x1A", text("b \x1A ERROR one\r\nc ok\x1A\r\n\x1A"), 0},
      {"sub-third", log, {"3"}, "ERROR", "", 1},
  });
}

TEST(LinesiftByteText, TextStreamRulesOfEachPlatform) {
  // Windows reads CR LF as LF; Linux reads bytes as stored. 0x1A is text on both.
  const std::string log = "a x\nb\rx\r\nc x\x1A d x\n";
  const std::string path = support::fixture("text-rules.log", log);
  auto r = sift({"x", path});
  EXPECT_EQ(r.out, support::windows_build() ? "a x\r\nb\rx\r\nc x\x1A d x\r\n" : log);
  EXPECT_EQ(r.status, 0);

  // A Japanese keyword selects the lines of a CP932 log. On Windows it is typed in the
  // terminal's UTF-8 and arrives in the ANSI code page; on Linux the bytes are taken as given.
  const std::string error_cp932 = "\x83\x47\x83\x89\x81\x5B";
  const std::string sjis = support::fixture("sjis.log", "ok\r\n" + error_cp932 + " 1\r\nok\r\n");
  const std::string keyword =
      support::windows_build() ? "\xE3\x82\xA8\xE3\x83\xA9\xE3\x83\xBC" : error_cp932;
  r = sift({keyword, sjis});
  EXPECT_EQ(r.out, text(error_cp932 + " 1\r\n"));
  EXPECT_EQ(r.status, 0);
}

TEST(LinesiftUtf16, LinesComeOutByteForByteBehindFFFE) {
  const std::string crlf = support::utf16(u"a x\r\nb\r\nx c\r\n");
  expect_cases({
      {"bom-only", bom, {}, "x", bom, 0},
      {"bom-only-1", bom, {"1"}, "x", bom, 1},
      {"crlf", bom + crlf, {}, "x", bom + support::utf16(u"a x\r\nx c\r\n"), 0},
      {"crlf-second", bom + crlf, {"2"}, "x", bom + support::utf16(u"x c\r\n"), 0},
      {"crlf-inverted", bom + crlf, {"0"}, "x", bom + support::utf16(u"b\r\n"), 0},
      {"negative", bom + crlf, {"-3"}, "x", bom, 1},
      // Half a unit is never a line feed: U+4E0A is 0A 4E, U+0A41 is 41 0A.
      {"lf-halves",
       bom + support::utf16(u"\u4E0A\u0A41x\ny\n"),
       {"1"},
       "x",
       bom + support::utf16(u"\u4E0A\u0A41x\n"),
       0},
      {"ff1a-0a0d",
       bom + support::utf16(u"\uFF1A\u0A0D\nx\n"),
       {"0"},
       "x",
       bom + support::utf16(u"\uFF1A\u0A0D\n"),
       0},
      // A line that begins with U+FEFF loses the mark, as two files joined end to end.
      {"joined", bom + support::utf16(u"a\n\uFEFFbx\n"), {}, "b", bom + support::utf16(u"bx\n"), 0},
      // An odd last byte is half a unit: written as stored with its line, and no keyword,
      // not even the empty one, matches it; after a line feed it is a line of its own.
      {"odd-length", bom + support::utf16(u"ab") + "x", {}, "x", bom, 0},
      {"odd-length-line",
       bom + support::utf16(u"a\nb") + "=",
       {},
       "b",
       bom + support::utf16(u"b") + "=",
       0},
      {"odd-length-inverted",
       bom + support::utf16(u"a\nb") + "=",
       {"0"},
       "a",
       bom + support::utf16(u"b") + "=",
       0},
      {"odd-length-alone",
       bom + support::utf16(u"a\nb\n") + "=",
       {"0"},
       "b",
       bom + support::utf16(u"a\n") + "=",
       0},
      {"odd-length-empty-keyword",
       bom + support::utf16(u"a\n") + "=",
       {},
       "",
       bom + support::utf16(u"a\n"),
       0},
      {"odd-lf",
       bom + support::utf16(u"ab") + "\n",
       {},
       "a",
       bom + support::utf16(u"ab") + "\n",
       0},
      // A zero unit is text: searched, and written with its line.
      {"zero-unit",
       bom + support::utf16(u"ab") + std::string(2, '\0') + support::utf16(u"x\nq\n"),
       {},
       "x",
       bom + support::utf16(u"ab") + std::string(2, '\0') + support::utf16(u"x\n"),
       0},
      // The empty keyword selects the lines whose text is not empty: all but a U+FEFF alone.
      {"empty-keyword",
       bom + support::utf16(u"a\n") + std::string(2, '\0') + support::utf16(u"\nb\n\uFEFF"),
       {},
       "",
       bom + support::utf16(u"a\n") + std::string(2, '\0') + support::utf16(u"\nb\n"),
       0},
      // Bytes 41 00 stand at an odd offset only (units 4130 3000): no match.
      {"odd-offset", bom + std::string("\x30\x41\x00\x30\n\x00", 6), {"1"}, "A", bom, 1},
  });
}

TEST(LinesiftUtf16, LongLinesAreWrittenWhole) {
  const std::u16string a2047(2047, u'a');
  const std::u16string long_line = a2047 + u"b\uFEFF" + std::u16string(5000, u'c') + u"\n";
  expect_cases({
      {"across-2047", bom + support::utf16(long_line + u"d\n"), {}, "ab", bom + support::utf16(long_line), 0},
      {"inverted", bom + support::utf16(long_line + u"d\n"), {"0"}, "d", bom + support::utf16(long_line), 0},
      {"lf-after-2047", bom + support::utf16(a2047 + u"\nz\n"), {"2"}, "", bom + support::utf16(u"z\n"), 0},
  });
}

TEST(LinesiftUtf16, KeywordsConvertFromTheLocale) {
  const std::string log = bom + support::utf16(u"info \u958B\u59CB\r\n\u30A8\u30E9\u30FC \u767A\u751F\r\n");
  const std::string path = support::fixture("ja-utf16.log", log);
  const auto r =
      sift({"\xE3\x82\xA8\xE3\x83\xA9\xE3\x83\xBC", path}, {native_env({"LC_ALL=C.UTF-8"})});
  EXPECT_EQ(r.out, bom + support::utf16(u"\u30A8\u30E9\u30FC \u767A\u751F\r\n"));
  EXPECT_EQ(r.status, 0);

  // A keyword far beyond 255 units converts whole and still matches.
  const std::u16string long_line(3000, u'k');
  const std::string long_path =
      support::fixture("long-keyword.log", bom + support::utf16(u"x\n" + long_line + u"\n"));
  const auto l = sift({std::string(1000, 'k'), long_path, "1"});
  EXPECT_EQ(l.out, bom + support::utf16(long_line + u"\n"));
  EXPECT_EQ(l.status, 0);
}

TEST(LinesiftUtf16, KeywordsOutsideTheCodePage) {
  // Hangul and an emoji are outside code page 932: on Windows only the wide argument holds
  // them, and it is searched unit for unit.
  const std::string log =
      bom + support::utf16(u"info\r\n\uD55C\uAD6D\uC5B4 ok\r\nx \U0001F600\r\n\uD55C\r\n");
  const std::string path = support::fixture("hangul-utf16.log", log);
  const support::Options utf8{native_env({"LC_ALL=C.UTF-8"})};
  auto r = sift({"\xED\x95\x9C\xEA\xB5\xAD", path}, utf8);  // 한국
  EXPECT_EQ(r.out, bom + support::utf16(u"\uD55C\uAD6D\uC5B4 ok\r\n"));
  EXPECT_EQ(r.status, 0);
  r = sift({"\xF0\x9F\x98\x80", path}, utf8);  // 😀
  EXPECT_EQ(r.out, bom + support::utf16(u"x \U0001F600\r\n"));
  EXPECT_EQ(r.status, 0);
}

// A Western locale. Under Wine en_US.UTF-8 gives the ANSI code page 1252 and the OEM code page
// 437, and "é" typed in UTF-8 arrives as wide text. Natively the locale is made with CP1252,
// and the keyword is its byte, 0xE9.
TEST(LinesiftWesternLocale, AnAccentedKeywordInByteTextAndInUtf16) {
  if (support::under_qemu())
    GTEST_SKIP() << "the cross-built C library has no gconv modules: under qemu-user only "
                    "UTF-8 locales convert";
  support::Options options;
  options.env = support::windows_build() ? std::vector<std::string>{"LC_ALL=en_US.UTF-8"}
                                         : support::made_locale("en_US", "CP1252");
  const std::string keyword = support::windows_build() ? "\xC3\xA9" : "\xE9";
  // The file's Japanese name (ログ.log) is outside code page 1252 as well.
  const std::string bytes =
      support::fixture("\xE3\x83\xAD\xE3\x82\xB0.log", "cafe\r\ncaf\xE9 ok\r\n");
  auto r = sift({keyword, bytes}, options);
  EXPECT_EQ(r.out, text("caf\xE9 ok\r\n"));
  EXPECT_EQ(r.status, 0);
  const std::string wide =
      support::fixture("western-utf16.log", bom + support::utf16(u"cafe\r\ncaf\u00E9 ok\r\n"));
  r = sift({keyword, wide}, options);
  EXPECT_EQ(r.out, bom + support::utf16(u"caf\u00E9 ok\r\n"));
  EXPECT_EQ(r.status, 0);
}

TEST(LinesiftStreams, NonSeekableInputAndEarlyStopOnAFifo) {
  if (support::windows_build()) GTEST_SKIP() << "FIFOs are POSIX";
  // The writer keeps the FIFO open: linesift must answer from the lines it has.
  const std::string fifo = support::temp_dir() + "/fifo";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  const pid_t pid = support::start(support::linesift_path(), {"x", fifo, "2"}, {});
  const int fd = open(fifo.c_str(), O_WRONLY | O_CLOEXEC);
  ASSERT_GE(fd, 0);
  const std::string lines = "x1\nb\nx2\n";
  ASSERT_EQ(write(fd, lines.data(), lines.size()), static_cast<ssize_t>(lines.size()));
  const auto r = support::finish(pid, 10000);
  close(fd);
  EXPECT_EQ(r.out, text("x2\n"));
  EXPECT_EQ(r.status, 0);

  // The UTF-16 mark is found without seeking back, even when it arrives a byte at a time.
  unlink(fifo.c_str());
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  const pid_t reader = support::start(support::linesift_path(), {"x", fifo}, {});
  const int wfd = open(fifo.c_str(), O_WRONLY | O_CLOEXEC);
  const std::string wide = support::utf16(u"a\nx\n");
  ASSERT_EQ(write(wfd, "\xFF", 1), 1);
  usleep(50000);
  ASSERT_EQ(write(wfd, "\xFE", 1), 1);
  ASSERT_EQ(write(wfd, wide.data(), wide.size()), static_cast<ssize_t>(wide.size()));
  close(wfd);
  const auto w = support::finish(reader, 10000);
  EXPECT_EQ(w.out, bom + support::utf16(u"x\n"));
  EXPECT_EQ(w.status, 0);
}

// A path of "-" reads standard input; "./-" is a file called "-". On Windows standard input
// reads as a pipe, even from a file: CR LF as LF, and 0x1A is an ordinary byte.
TEST(LinesiftStreams, DashReadsStandardInput) {
  const std::string log = "a x\r\nb\n\x1Ax c\n";
  const std::string want = text("a x\r\n\x1Ax c\n");
  support::Options from_file;
  from_file.stdin_path = support::fixture("stdin.log", log);
  auto r = sift({"x", "-"}, from_file);
  EXPECT_EQ(r.out, want);
  EXPECT_EQ(r.status, 0);
  r = sift({"x", "-", "2"}, from_file);
  EXPECT_EQ(r.out, text("\x1Ax c\n"));
  EXPECT_EQ(r.status, 0);

  // From a pipe, through the host's shell; TEST_RUNNER (such as wine) runs the program.
  support::Options host;
  host.host = true;
  r = support::run(
      "sh",
      {"-c", "printf 'a x\\r\\nb\\n\\032x c\\n' | ${TEST_RUNNER:+\"$TEST_RUNNER\"} \"$0\" x -",
       support::linesift_path()},
      host);
  EXPECT_EQ(r.out, want);
  EXPECT_EQ(r.status, 0);

  support::fixture("-", "y\nx in a file called -\n");
  support::Options in_temp;
  in_temp.cwd = support::temp_dir();
  r = sift({"x", "./-"}, in_temp);
  EXPECT_EQ(r.out, text("x in a file called -\n"));
  EXPECT_EQ(r.status, 0);
}

TEST(LinesiftStreams, LinesFromAWaitingInputComeOutBeforeItEnds) {
  if (support::windows_build()) GTEST_SKIP() << "FIFOs are POSIX";
  // A log followed as it is written: each matching line is written while linesift waits for
  // the next, not gathered until the input ends.
  const std::string fifo = support::temp_dir() + "/follow-fifo";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  support::Options options;
  options.stdout_path = support::temp_dir() + "/follow.out";
  const pid_t pid = support::start(support::linesift_path(), {"x", fifo}, options);
  const int fd = open(fifo.c_str(), O_WRONLY | O_CLOEXEC);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(write(fd, "a\nx1\nb", 6), 6);
  std::string seen;
  for (int waited = 0; waited < 10000 && seen.empty(); waited += 20) {
    usleep(20000);
    seen = support::read_file(options.stdout_path);
  }
  EXPECT_EQ(seen, "x1\n");
  ASSERT_EQ(write(fd, "\nx2\n", 4), 4);
  close(fd);
  const auto r = support::finish(pid, 10000);
  EXPECT_EQ(support::read_file(options.stdout_path), "x1\nx2\n");
  EXPECT_EQ(r.status, 0);
}

// A whole line among the first two bytes (those read to look for FF FE) is selected and written
// before linesift waits for more: with num 1 it answers and ends while the writer is still there.
TEST(LinesiftStreams, ALineInTheFirstTwoBytesIsAnsweredAtOnce) {
  const std::string fifo = support::temp_dir() + "/first-bytes-fifo";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  support::Options options;
  options.stdin_path = fifo;
  options.stdout_path = support::temp_dir() + "/first-bytes.out";
  // Opened for reading and writing, which does not wait for the other end: the program's
  // standard input then opens at once.
  const int fd = open(fifo.c_str(), O_RDWR | O_CLOEXEC);
  ASSERT_GE(fd, 0);
  const pid_t pid = support::start(support::linesift_path(), {"K", "-", "1"}, options);
  ASSERT_EQ(write(fd, "K\n", 2), 2);
  const auto r = support::finish(pid, 20000);  // the writer has not closed its end
  close(fd);
  EXPECT_EQ(support::read_file(options.stdout_path), text("K\n"));
  EXPECT_EQ(r.status, 0);
}

// With num, standard input that is a file is left right after the num-th match, as grep -m
// leaves it, so that the caller reads on from there: whether the file is read ahead (large) or
// not, in byte text and in UTF-16, and with the match in a line of several pieces.
TEST(LinesiftStreams, StandardInputGoesOnAfterTheNumthMatch) {
  if (support::windows_build()) GTEST_SKIP() << "the Windows build reads standard input as a pipe";
  std::string filler;
  while (filler.size() < 3 * 1024 * 1024)
    filler += "filler line " + std::to_string(filler.size()) + "\n";
  const std::string long_line = std::string(9000, 'y') + " KEY\n";
  const std::string wide_rest = support::utf16(u"after\n") + "=";
  struct Input {
    const char* name;
    std::string before;  // up to and including the num-th match
    std::string after;
  };
  const std::vector<Input> inputs = {
      {"small", "a\nKEY 1\nb\nKEY 2\n", "c KEY 3\nd\n"},
      {"large", "a\nKEY 1\n" + filler + "KEY 2\n", filler + "KEY 3\n"},
      {"long-line", "KEY 1\n" + long_line, filler},
      {"utf16", "\xFF\xFE" + support::utf16(u"KEY 1\nb\nKEY 2\n"), wide_rest},
  };
  for (const Input& in : inputs) {
    const std::string path = support::fixture(std::string("rest-") + in.name, in.before + in.after);
    const auto r = support::run("sh",
                                {"-c", "{ $TEST_RUNNER \"$0\" KEY - 2 >/dev/null; cat; } <\"$1\"",
                                 support::linesift_path(), path},
                                {.host = true});
    EXPECT_TRUE(r.out == in.after) << in.name << ": " << r.out.size() << " bytes";
    EXPECT_EQ(r.status, 0) << in.name;
  }
}

// Standard output closed and standard input open for reading and writing on the log: the log
// must not take the place of standard output, or the selected lines would be appended to it.
TEST(LinesiftStreams, NothingOpenedTakesTheStandardDescriptors) {
  if (support::windows_build()) GTEST_SKIP() << "closes descriptor 1 through a POSIX shell";
  const std::string log = "ERR one\nok\n";
  const std::string path = support::fixture("own-input.log", log);
  for (const char* input : {"-", "/dev/stdin"}) {
    const auto r = support::run(
        "sh", {"-c", "exec $TEST_RUNNER \"$0\" ERR \"$2\" <>\"$1\" >&-", support::linesift_path(),
               path, input},
        {.host = true});
    EXPECT_EQ(r.status, 4) << input;
    EXPECT_EQ(r.err, "linesift: cannot write to standard output: Bad file descriptor\n") << input;
    EXPECT_EQ(support::read_file(path), log) << input;
  }
}

TEST(LinesiftStreams, LargeOutputIntoAPipeArrivesWhole) {
  if (support::windows_build()) GTEST_SKIP() << "FIFOs are POSIX";
  // Input of several blocks, read ahead; half its lines go into a pipe that is read in small
  // pieces, so that linesift waits on the pipe again and again.
  std::string log;
  std::string want;
  for (int i = 0; i < 40000; ++i) {
    const std::string line = (i % 2 ? "keep " : "drop ") + std::to_string(i) +
                             std::string(static_cast<std::size_t>(i % 97), '.') + "\n";
    log += line;
    if (i % 2) want += line;
  }
  const std::string path = support::fixture("large-output.log", log);
  const std::string fifo = support::temp_dir() + "/out-fifo";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  // Opened for reading first, without waiting for a writer: the program's start opens it
  // for writing and would wait for this side.
  const int fd = open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  ASSERT_GE(fd, 0);
  const pid_t pid =
      support::start(support::linesift_path(), {"keep", path}, {{}, "/dev/null", fifo, ""});
  fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  std::string got;
  char buffer[4096];
  for (ssize_t n; (n = read(fd, buffer, sizeof buffer)) > 0;)
    got.append(buffer, static_cast<std::size_t>(n));
  close(fd);
  const auto r = support::finish(pid, 30000);
  unlink(fifo.c_str());
  EXPECT_EQ(got.size(), want.size());
  EXPECT_TRUE(got == want);
  EXPECT_EQ(r.status, 0);
}

TEST(LinesiftStreams, FailedWriteIsAnErrorNotSuccess) {
  const std::string path = support::fixture("full.log", "x\n");
  for (const char* num : {"", "1", "0"}) {
    std::vector<std::string> args{num[0] == '0' ? "y" : "x", path};
    if (*num) args.push_back(num);
    const auto r = sift(args, {{}, "/dev/null", "/dev/full", ""});
    EXPECT_EQ(r.status, 4) << num;
    EXPECT_NE(r.err.find("linesift: "), std::string::npos) << num;
    EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << "one line: " << r.err;
  }
}

bool have_strace() {
  return (support::runs_directly() || support::under_qemu()) &&
         access("/usr/bin/strace", X_OK) == 0;
}

// strace, set to make every call named in calls from the third on fail with EIO, running the
// program under test with args. Under qemu-user only the calls on the file at path count:
// qemu and the loader read libraries of their own.
support::Result run_with_failing_reads(std::vector<std::string> way, const std::string& calls,
                                       const std::string& path,
                                       std::vector<std::string> args,
                                       const support::Options& options = {}) {
  way.insert(way.end(), {"strace", "-f", "-qq", "-o", "/dev/null", "-e",
                         "inject=" + calls + ":error=EIO:when=3+"});
  if (support::under_qemu()) way.insert(way.end(), {"-P", path, std::getenv("TEST_RUNNER")});
  way.push_back(support::linesift_path());
  way.insert(way.end(), args.begin(), args.end());
  support::Options host = options;
  host.host = true;
  return support::run(way[0], std::vector<std::string>(way.begin() + 1, way.end()), host);
}

TEST(LinesiftFaults, AReadErrorInTheMiddleIsAnError) {
  if (support::sanitized_build())
    GTEST_SKIP() << "sanitizers read files and map memory of their own";
  if (!have_strace()) GTEST_SKIP() << "needs strace's fault injection (POSIX build)";
  std::string log;
  for (int i = 0; i < 200000; ++i) log += "line " + std::to_string(i) + "\n";
  const std::string path = support::fixture("eio.log", log);
  // Read ahead (pread64), read on one thread, and from standard input: every read from the
  // third on fails.
  struct Way {
    std::vector<std::string> prefix;
    std::string calls;
  };
  for (const Way& way : {Way{{}, "pread64"}, Way{{"taskset", "-c", "0"}, "read"}}) {
    const auto r = run_with_failing_reads(way.prefix, way.calls, path, {"line", path});
    EXPECT_EQ(r.status, 4) << way.calls;
    EXPECT_EQ(r.err, "linesift: cannot read " + path + ": Input/output error\n") << way.calls;
    EXPECT_LT(r.out.size(), log.size()) << way.calls;
  }
  // Under qemu-user, where only the calls on the file count, reading ahead's pread64 fails too.
  const auto r = run_with_failing_reads({}, support::under_qemu() ? "read,pread64" : "read", path,
                                        {"line", "/dev/stdin"}, {{}, path, "", ""});
  EXPECT_EQ(r.status, 4);
  EXPECT_EQ(r.err, "linesift: cannot read /dev/stdin: Input/output error\n");
}

TEST(LinesiftFaults, AClosedStandardOutputIsAnError) {
  if (support::windows_build()) GTEST_SKIP() << "closes descriptor 1 through a POSIX shell";
  const std::string path = support::fixture("closed-out.log", "x\n");
  const auto r = support::run(
      "sh", {"-c", "exec $TEST_RUNNER \"$0\" x \"$1\" >&-", support::linesift_path(), path},
      {.host = true});
  EXPECT_EQ(r.status, 4);
  EXPECT_EQ(r.err, "linesift: cannot write to standard output: Bad file descriptor\n");
}

TEST(LinesiftFaults, AFifoWhoseWriterStopsMidLine) {
  if (support::windows_build()) GTEST_SKIP() << "FIFOs are POSIX";
  const std::string fifo = support::temp_dir() + "/midline-fifo";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  const pid_t pid = support::start(support::linesift_path(), {"x", fifo}, {});
  const int fd = open(fifo.c_str(), O_WRONLY | O_CLOEXEC);
  ASSERT_GE(fd, 0);
  const std::string lines = "a x\nb\nc x and no line f";
  ASSERT_EQ(write(fd, lines.data(), lines.size()), static_cast<ssize_t>(lines.size()));
  usleep(100000);
  close(fd);
  const auto r = support::finish(pid, 10000);
  EXPECT_EQ(r.out, "a x\nc x and no line f");
  EXPECT_EQ(r.status, 0);
}

TEST(LinesiftFaults, HugeKeywordAndTightMemory) {
  const std::string path = support::fixture("huge-key.log", std::string(200000, 'k') + "\n");
  // Longer than a block of the smallest size. A Windows command line holds at most 32,767
  // characters.
  const std::string huge(support::windows_build() ? 30000 : 100000, 'k');
  auto r = sift({huge, path});
  EXPECT_TRUE(r.out == text(std::string(200000, 'k') + "\n")) << r.out.size();
  EXPECT_EQ(r.status, 0);
  r = sift({huge + "q", path, "1"});
  EXPECT_EQ(r.status, 1);
  if (!support::runs_directly() || support::sanitized_build()) return;
  // Under a tight address-space limit the file is still read whole, on one thread.
  std::string log;
  for (int i = 0; log.size() < (5u << 20); ++i) log += "entry " + std::to_string(i) + "\n";
  const std::string big = support::fixture("tight.log", log);
  r = support::run(
      "bash", {"-c", "ulimit -v 4000; exec \"$0\" entry \"$1\" 0", support::linesift_path(), big});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "");
  r = support::run("bash",
                   {"-c", "ulimit -v 4000; exec \"$0\" '' \"$1\"", support::linesift_path(), big});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(r.out == log);
}

// The selection rules applied line by line, as the program must behave: the model against
// which randomly made files are checked, over block boundaries. A line runs up to and
// including its line feed; num is empty (every match), 0 (inverted) or the n-th match.
template <class Text>
Text model_select(const Text& units, const Text& key, const std::string& num) {
  const long n = num.empty() ? -1 : std::stol(num);
  Text out;
  long seen = 0;
  for (std::size_t pos = 0; pos < units.size();) {
    const std::size_t lf = units.find(typename Text::value_type('\n'), pos);
    const std::size_t end = lf == Text::npos ? units.size() : lf + 1;
    Text line = units.substr(pos, end - pos);
    pos = end;
    if (sizeof(typename Text::value_type) == 2 && line[0] == 0xFEFF) line.erase(0, 1);
    const bool holds = sizeof(typename Text::value_type) == 2 && key.empty()
                           ? !line.empty()
                           : line.find(key) != Text::npos;
    if (n == 0) {
      if (!holds) out += line;
    } else if (holds && (n < 0 || ++seen == n)) {
      out += line;
      if (n > 0) break;
    }
  }
  return out;
}

std::string model_bytes(std::string file, const std::string& key, const std::string& num) {
  if (support::windows_build()) {  // a text stream reads CR LF as LF
    for (std::size_t at = 0; (at = file.find("\r\n", at)) != std::string::npos;) file.erase(at, 1);
  }
  return model_select(file, key, num);
}

std::string model_utf16(const std::u16string& units, const std::u16string& key,
                        const std::string& num) {
  return support::utf16(model_select(units, key, num));
}

TEST(LinesiftModel, RandomFilesOverBlockAndPieceBoundaries) {
  std::mt19937 rng(12345);
  const char alphabet[] = {'a', 'b', 'k', '\n', '\r', '\0'};
  for (int round = 0; round < 6; ++round) {
    // Mostly short lines, now and then one of thousands of bytes, across several blocks.
    std::string file;
    while (file.size() < 700000) {
      const std::size_t len = rng() % 50 == 0 ? rng() % 9000 : rng() % 40;
      for (std::size_t i = 0; i < len; ++i) file += alphabet[rng() % (round % 2 ? 5 : 6)];
      file += '\n';
    }
    const std::string path = support::fixture("model.log", file);
    for (const char* key : {"ab", "k", "kab\n", ""}) {
      for (const std::string num : {"", "0", "3", "5000"}) {
        std::vector<std::string> args{key, path};
        if (!num.empty()) args.push_back(num);
        const auto r = sift(args);
        ASSERT_EQ(r.out, support::as_written(model_bytes(file, key, num)))
            << round << " " << key << " " << num << " status " << r.status << " " << r.err;
      }
    }
  }
  for (int round = 0; round < 4; ++round) {
    const char16_t alphabet16[] = {u'a', u'k', u'\n', u'\u4E0A', u'\uFEFF', u'\0', u'\u0A6B'};
    std::u16string units;
    while (units.size() < 300000) {
      const std::size_t len = rng() % 40 == 0 ? rng() % 5000 : rng() % 30;
      for (std::size_t i = 0; i < len; ++i) units += alphabet16[rng() % 7];
      units += u'\n';
    }
    const std::string path = support::fixture("model16.log", bom + support::utf16(units));
    for (const char* key : {"k", "ka", ""}) {
      const std::u16string key16(key, key + std::string_view(key).size());
      for (const std::string num : {"", "0", "7"}) {
        std::vector<std::string> args{key, path};
        if (!num.empty()) args.push_back(num);
        const auto r = sift(args);
        ASSERT_EQ(r.out, bom + model_utf16(units, key16, num))
            << round << " " << key << " " << num << " status " << r.status << " " << r.err;
      }
    }
  }
}

// Regular files of 1 MiB and more are read ahead on a second thread where two processors are
// usable, in blocks of 256 KiB from the two bytes read first on. Block edges split a CR LF,
// end on a lone CR and on a zero byte, and cut a line of thousands of bytes; two files end
// exactly at a block's end, so that the read after the last block finds the end of the data.
TEST(LinesiftModel, FilesReadAheadAcrossBlockEdges) {
  constexpr std::size_t block = 256 * 1024;
  const auto edge = [](std::size_t n) { return 2 + n * block; };  // where block n starts
  std::mt19937 rng(4242);
  const char alphabet[] = {'a', 'b', 'k', ' ', '\r', '\0'};
  for (const std::size_t size : {edge(5), edge(6) + 12345}) {
    std::string file;
    while (file.size() < size) {
      const std::size_t len = rng() % 60 == 0 ? rng() % 6000 : rng() % 50;
      for (std::size_t i = 0; i < len; ++i) file += alphabet[rng() % 6];
      file += '\n';
    }
    file.resize(size);
    file.replace(edge(1) - 1, 2, "\r\n");
    file.replace(edge(2) - 1, 2, "\rk");
    file.replace(edge(3) - 1, 2, std::string("\0k", 2));
    file.replace(edge(4) - 3000, 6000, std::string(6000, 'k'));
    const std::string path = support::fixture("ahead.log", file);
    for (const char* key : {"k", "b\r"}) {
      for (const std::string num : {"", "0", "1000"}) {
        std::vector<std::string> args{key, path};
        if (!num.empty()) args.push_back(num);
        const auto r = sift(args);
        const std::string want = support::as_written(model_bytes(file, key, num));
        EXPECT_TRUE(r.out == want) << size << " " << key << " " << num << ": " << r.out.size()
                                   << " bytes, expected " << want.size() << "; " << r.err;
      }
    }
  }
  const char16_t alphabet16[] = {u'a', u'k', u'\n', u'\u4E0A', u'\u0A6B', u'\0'};
  std::u16string units;
  while (units.size() < 5 * block / 2) {
    const std::size_t len = rng() % 40 == 0 ? rng() % 5000 : rng() % 30;
    for (std::size_t i = 0; i < len; ++i) units += alphabet16[rng() % 6];
    units += u'\n';
  }
  units.resize(5 * block / 2);
  units.replace((edge(2) - 2) / 2 - 1500, 3000, std::u16string(3000, u'k'));
  const std::string path = support::fixture("ahead16.log", bom + support::utf16(units));
  for (const char* key : {"k", "ka"}) {
    const std::u16string key16(key, key + std::string_view(key).size());
    for (const std::string num : {"", "0"}) {
      std::vector<std::string> args{key, path};
      if (!num.empty()) args.push_back(num);
      const auto r = sift(args);
      const std::string want = bom + model_utf16(units, key16, num);
      EXPECT_TRUE(r.out == want) << key << " " << num << ": " << r.out.size() << " bytes, expected "
                                 << want.size() << "; " << r.err;
    }
  }
}

// A read error after the first block: the lines selected from the data read before it are all
// written, then the message, status 4. On one processor the file is read on one thread: the
// two bytes of the mark, then blocks of 256 KiB; only the calls on the file count (-P), so the
// third read is the second block's.
TEST(LinesiftFaults, LinesSelectedBeforeAReadErrorAreWritten) {
  if (support::sanitized_build())
    GTEST_SKIP() << "sanitizers read files and map memory of their own";
  if (!have_strace()) GTEST_SKIP() << "needs strace's fault injection (POSIX build)";
  std::string log;
  for (int i = 0; i < 100000; ++i) log += "line " + std::to_string(i) + "\n";
  const std::string path = support::fixture("eio-late.log", log);
  const std::string read_before = log.substr(0, log.rfind('\n', 2 + 262144) + 1);
  for (const char* num : {"", "0", "5000"}) {
    std::vector<std::string> args = {"-c", "0", "strace", "-f", "-qq", "-o", "/dev/null",
                                     "-e", "inject=read:error=EIO:when=3", "-P", path};
    if (support::under_qemu()) args.push_back(std::getenv("TEST_RUNNER"));
    args.insert(args.end(), {support::linesift_path(), "line 1", path});
    if (*num) args.push_back(num);
    const auto r = support::run("taskset", args, {.host = true});
    const bool counting = *num && std::stoi(num) > 0;
    EXPECT_TRUE(r.out == model_bytes(read_before, "line 1", num))
        << "num '" << num << "': " << r.out.size() << " bytes";
    EXPECT_EQ(r.status, counting ? 0 : 4) << num;
    EXPECT_EQ(r.err,
              counting ? "" : "linesift: cannot read " + path + ": Input/output error\n");
  }
}

// Address-space limits from too small to start up to plenty, the stack as it comes and at 64
// KiB: every run gives the whole answer, or ends with one line on standard error and status 4,
// never an abort; and once a limit gives the answer, every larger one does, the reader and
// the output falling back to smaller buffers before they give up.
TEST(LinesiftFaults, EveryAddressSpaceLimitThatCanReadTheFileDoes) {
  if (support::sanitized_build())
    GTEST_SKIP() << "sanitizers read files and map memory of their own";
  if (!support::runs_directly()) GTEST_SKIP() << "ulimit -v applies to the program itself";
  std::string log;
  for (int i = 0; log.size() < (5u << 20); ++i) log += "entry " + std::to_string(i) + "\n";
  const std::string path = support::fixture("limits.log", log);
  const std::string wide_path = support::fixture("limits16.log", bom + support::utf16(u"entry\n"));
  for (const char* stack : {"unlimited", "64"}) {
    int first_whole = 0;
    for (int limit = 2400; limit <= 4200; limit += 20) {
      const std::string limits =
          std::string("ulimit -s ") + stack + "; ulimit -v " + std::to_string(limit) + "; ";
      const auto r = support::run(
          "bash", {"-c", limits + "exec \"$0\" KEY \"$1\" 0", support::linesift_path(), path});
      const std::string at = std::string("stack ") + stack + ", limit " + std::to_string(limit);
      if (r.status == 0 && r.out == log) {
        if (!first_whole) first_whole = limit;
        continue;
      }
      EXPECT_EQ(first_whole, 0) << at << ": fails where " << first_whole << " read the file";
      // Too little memory for the C library itself, or for the program's arguments.
      if (r.err.find("error while loading shared libraries") != std::string::npos ||
          r.err.find("cannot allocate TLS") != std::string::npos)
        continue;
      EXPECT_EQ(r.status, 4) << at << ": " << r.err;
      EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << at << ": one line: " << r.err;
      EXPECT_EQ(r.out, "") << at;
    }
    EXPECT_NE(first_whole, 0) << stack;
    const auto r = support::run("bash", {"-c", std::string("ulimit -s ") + stack +
                                                   "; ulimit -v 3000; exec \"$0\" entry \"$1\"",
                                         support::linesift_path(), wide_path});
    EXPECT_EQ(r.out, bom + support::utf16(u"entry\n")) << stack;
  }
}

}  // namespace
