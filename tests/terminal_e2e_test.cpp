// linesift writing to a terminal (the pseudo-terminal of script(1), which shows each LF as
// CR LF): UTF-16LE lines in the locale's character set; into a pipe or a file, the bytes as
// read behind FF FE.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support.h"

namespace {

namespace fs = std::filesystem;

// UTF-16LE bytes of text given as code units.
std::string utf16(std::u16string_view units) {
  std::string bytes;
  for (char16_t u : units) {
    bytes += static_cast<char>(u & 0xFF);
    bytes += static_cast<char>(u >> 8);
  }
  return bytes;
}

// A lone high surrogate in the middle of a line, and one that the file ends with.
const std::string lone_high = utf16(u"\xD83D");
const std::string log_bytes = "\xFF\xFE" + utf16(u"INFO \u8D77\u52D5\n") +
                              utf16(u"ERROR \u63A5\u7D9A \u2460\n") +
                              utf16(u"ERROR \U0001F600 x\n") + utf16(u"ERROR ") + lone_high +
                              utf16(u" y\n") + utf16(u"INFO z\n") + utf16(u"ERROR end") + lone_high;
// The lines selected by "ERROR", as read.
const std::string selected_bytes = "\xFF\xFE" + utf16(u"ERROR \u63A5\u7D9A \u2460\n") +
                                   utf16(u"ERROR \U0001F600 x\n") + utf16(u"ERROR ") + lone_high +
                                   utf16(u" y\n") + utf16(u"ERROR end") + lone_high;

// linesift "ERROR" on the log in script(1)'s terminal, its standard output redirected as
// redirect says (nothing for the terminal), then the status it ended with on the terminal.
support::Result on_a_terminal(const std::string& log, const std::vector<std::string>& locale,
                              const std::string& redirect) {
  std::vector<std::string> env = locale;
  env.push_back("LS_PROGRAM=" + support::linesift_path());
  env.push_back("LS_LOG=" + log);
  return support::run(
      "script",
      {"-q", "-e", "-c",
       "{ $TEST_RUNNER \"$LS_PROGRAM\" ERROR \"$LS_LOG\"; echo \"[status $?]\" >&2; }" + redirect,
       "/dev/null"},
      {.env = env, .host = true});
}

TEST(LinesiftTerminal, Utf16LinesReadInTheLocalesCharacterSet) {
  if (support::windows_build()) GTEST_SKIP() << "Linux only: a Windows console takes wide text";
  if (!fs::exists("/usr/bin/script")) GTEST_SKIP() << "needs script(1) for a terminal";
  const std::string log = support::fixture("terminal-utf16.log", log_bytes);
  const std::string piped = support::temp_dir() + "/terminal-piped.out";
  const std::string filed = support::temp_dir() + "/terminal-filed.out";
  const struct {
    const char* name;
    std::vector<std::string> locale;
    std::string shown;  // on the terminal, its LFs as CR LF
  } cases[] = {
      // A surrogate without its pair, in the line and at the end of the file, is U+FFFD.
      {"C.UTF-8",
       {"LC_ALL=C.UTF-8"},
       "ERROR \xE6\x8E\xA5\xE7\xB6\x9A \xE2\x91\xA0\r\n"
       "ERROR \xF0\x9F\x98\x80 x\r\n"
       "ERROR \xEF\xBF\xBD y\r\n"
       "ERROR end\xEF\xBF\xBD"},
      // Shift_JIS has neither U+2460, nor the emoji, nor U+FFFD: each is '?'.
      {"ja_JP.SJIS", support::made_locale("ja_JP", "SHIFT_JIS", "ja_JP.SJIS"),
       "ERROR " + support::converted("\u63A5\u7D9A", "SHIFT_JIS") +
           " ?\r\n"
           "ERROR ? x\r\n"
           "ERROR ? y\r\n"
           "ERROR end?"},
  };
  for (const auto& c : cases) {
    const auto shown = on_a_terminal(log, c.locale, "");
    EXPECT_EQ(shown.out, c.shown + "[status 0]\r\n") << c.name;
    EXPECT_EQ(shown.out.find("\xFF\xFE"), std::string::npos) << c.name;
    EXPECT_EQ(shown.out.find('\0'), std::string::npos) << c.name;
    EXPECT_EQ(shown.status, 0) << c.name;
    // Into a pipe and into a file, with the terminal all around: the bytes as read.
    fs::remove(piped);
    fs::remove(filed);
    std::vector<std::string> env = c.locale;
    env.push_back("LS_PIPED=" + piped);
    EXPECT_EQ(on_a_terminal(log, env, " | cat > \"$LS_PIPED\"").out, "[status 0]\r\n") << c.name;
    EXPECT_EQ(support::read_file(piped), selected_bytes) << c.name;
    env.push_back("LS_FILED=" + filed);
    EXPECT_EQ(on_a_terminal(log, env, " > \"$LS_FILED\"").out, "[status 0]\r\n") << c.name;
    EXPECT_EQ(support::read_file(filed), selected_bytes) << c.name;
  }
}

}  // namespace
