// linesift writing to a terminal (the pseudo-terminal of script(1), which shows each LF as
// CR LF), into a pipe and into a file: UTF-16LE lines, and lines of a code page other than the
// locale's, in the locale's character set; with LINESIFT_OUTPUT=bytes, the bytes as read
// (UTF-16LE behind FF FE).
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "support.h"

namespace {

namespace fs = std::filesystem;

// A lone high surrogate in the middle of a line, and one that the file ends with.
const std::string lone_high = support::utf16(u"\xD83D");
const std::string log_bytes = "\xFF\xFE" + support::utf16(u"INFO \u8D77\u52D5\n") +
                              support::utf16(u"ERROR \u63A5\u7D9A \u2460\n") +
                              support::utf16(u"ERROR \U0001F600 x\n") + support::utf16(u"ERROR ") + lone_high +
                              support::utf16(u" y\n") + support::utf16(u"INFO z\n") + support::utf16(u"ERROR end") + lone_high;
// The lines selected by "ERROR", as read.
const std::string selected_bytes = "\xFF\xFE" + support::utf16(u"ERROR \u63A5\u7D9A \u2460\n") +
                                   support::utf16(u"ERROR \U0001F600 x\n") + support::utf16(u"ERROR ") + lone_high +
                                   support::utf16(u" y\n") + support::utf16(u"ERROR end") + lone_high;

// What the terminal showed, its CR LF pairs as the LFs that were written.
std::string written(const std::string& shown) {
  std::string out;
  for (std::size_t i = 0; i < shown.size(); ++i)
    if (!(shown[i] == '\r' && i + 1 < shown.size() && shown[i + 1] == '\n')) out += shown[i];
  return out;
}

// linesift "ERROR" on the log in script(1)'s terminal, its standard output redirected as
// redirect says (nothing for the terminal), then the status it ended with on the terminal.
support::Result on_a_terminal(const std::string& log, const std::vector<std::string>& locale,
                              const std::string& redirect) {
  // Lines in the locale's character set, unless locale says otherwise.
  std::vector<std::string> env = {"LINESIFT_OUTPUT="};
  env.insert(env.end(), locale.begin(), locale.end());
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
  if (support::under_qemu()) GTEST_SKIP() << "the C library under qemu-user has no converters";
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
    // Into a pipe and into a file, with the terminal all around: the same text; with
    // LINESIFT_OUTPUT=bytes the bytes as read.
    for (const bool bytes : {false, true}) {
      fs::remove(piped);
      fs::remove(filed);
      std::vector<std::string> env = c.locale;
      if (bytes) env.push_back("LINESIFT_OUTPUT=bytes");
      const std::string want = bytes ? selected_bytes : written(c.shown);
      env.push_back("LS_PIPED=" + piped);
      EXPECT_EQ(on_a_terminal(log, env, " | cat > \"$LS_PIPED\"").out, "[status 0]\r\n") << c.name;
      EXPECT_EQ(support::read_file(piped), want) << c.name << " " << bytes;
      env.push_back("LS_FILED=" + filed);
      EXPECT_EQ(on_a_terminal(log, env, " > \"$LS_FILED\"").out, "[status 0]\r\n") << c.name;
      EXPECT_EQ(support::read_file(filed), want) << c.name << " " << bytes;
    }
  }
}

// Byte text in a code page other than the locale's (read so in a Japanese UTF-8 locale, or set
// in LINESIFT_ENCODING): shown on the terminal and written into a pipe in the locale's
// character set, a byte that is no character as U+FFFD; with LINESIFT_OUTPUT=bytes, the bytes
// as read. A file in the locale's own encoding goes out as it is.
TEST(LinesiftTerminal, CodePageLinesReadInTheLocalesCharacterSet) {
  if (support::windows_build()) GTEST_SKIP() << "Linux only: Windows reads its ANSI code page";
  if (!fs::exists("/usr/bin/script")) GTEST_SKIP() << "needs script(1) for a terminal";
  if (support::under_qemu()) GTEST_SKIP() << "the C library under qemu-user lacks these converters";
  // 起動, エラー 接続, and a lead byte (81) that the line feed cuts short.
  const std::string sjis = "INFO \x8B\x4E\x93\xAE\nERROR \x83\x47\x83\x89\x81\x5B \x90\xDA\x91\xB1\n"
                           "ERROR \x81\nINFO z\n";
  const std::string selected = "ERROR \x83\x47\x83\x89\x81\x5B \x90\xDA\x91\xB1\nERROR \x81\n";
  const std::string shown_utf8 = "ERROR \xE3\x82\xA8\xE3\x83\xA9\xE3\x83\xBC \xE6\x8E\xA5\xE7\xB6\x9A\r\n"
                                 "ERROR \xEF\xBF\xBD\r\n";
  const std::string log = support::fixture("terminal-cp932.log", sjis);
  const std::string piped = support::temp_dir() + "/terminal-cp932-piped.out";
  std::vector<std::string> guessed = support::made_locale("ja_JP", "UTF-8", "ja_JP.UTF-8");
  std::vector<std::string> set = {"LC_ALL=C.UTF-8", "LINESIFT_ENCODING=CP932"};
  const struct {
    const char* name;
    std::vector<std::string> env;
    std::string shown;
  } cases[] = {
      {"ja_JP.UTF-8", guessed, shown_utf8},
      {"CP932 set", set, shown_utf8},
      {"ja_JP.SJIS", support::made_locale("ja_JP", "SHIFT_JIS", "ja_JP.SJIS"),
       "ERROR \x83\x47\x83\x89\x81\x5B \x90\xDA\x91\xB1\r\nERROR \x81\r\n"},
  };
  for (const auto& c : cases) {
    const auto shown = on_a_terminal(log, c.env, "");
    EXPECT_EQ(shown.out, c.shown + "[status 0]\r\n") << c.name;
    for (const bool bytes : {false, true}) {
      fs::remove(piped);
      std::vector<std::string> env = c.env;
      if (bytes) env.push_back("LINESIFT_OUTPUT=bytes");
      env.push_back("LS_PIPED=" + piped);
      EXPECT_EQ(on_a_terminal(log, env, " | cat > \"$LS_PIPED\"").out, "[status 0]\r\n") << c.name;
      EXPECT_EQ(support::read_file(piped), bytes ? selected : written(c.shown)) << c.name;
    }
  }
}

// What a tmux pane shows once command (run by the shell in it) has ended: its rows, the blank
// ones at the end left out; empty where it did not end within a minute. The pane is a real
// terminal, and a Windows program that Wine starts there writes to a console.
std::string shown_in_a_pane(const std::string& command) {
  const std::string socket = support::temp_dir() + "/tmux-socket";
  auto tmux = [&socket](std::vector<std::string> args) {
    args.insert(args.begin(), {"-S", socket, "-f", "/dev/null", "-u"});
    return support::run("tmux", args, {.host = true});
  };
  tmux({"new-session", "-d", "-x", "120", "-y", "30", command + "; echo '[end]'; sleep 120"});
  std::string shown;
  for (int tries = 0; tries < 600 && shown.find("[end]") == std::string::npos; ++tries) {
    usleep(100 * 1000);
    shown = tmux({"capture-pane", "-p"}).out;
  }
  tmux({"kill-server"});
  if (shown.find("[end]") == std::string::npos) return "";
  while (shown.ends_with("\n\n")) shown.pop_back();
  return shown;
}

bool tmux_here() {
  return support::run("sh", {"-c", "command -v tmux"}, {.host = true}).status == 0;
}

// The Windows console shows the selected lines as text, each converted from its own encoding
// (MultiByteToWideChar, WriteConsoleW), whatever the console's code page: a UTF-16LE log
// without its FF FE, a code-page-932 log, a UTF-8 log; a byte that begins no character is
// U+FFFD. Into a file the same runs write the bytes as read, CR LF and FF FE and all.
TEST(WindowsConsole, LinesShowAsTextInTheirOwnEncoding) {
  if (!support::windows_build()) GTEST_SKIP() << "the Windows console";
  if (!tmux_here()) GTEST_SKIP() << "needs tmux for a real console";
  const std::string utf16 = support::fixture(
      "console-utf16.log", "\xFF\xFE" + support::utf16(u"INFO \u8D77\u52D5\r\nERROR \u63A5\u7D9A "
                                                      u"\u5931\u6557\r\nERROR \u30C7\u30FC\u30BF x\r\n"));
  // 接続 失敗 and データ in code page 932; 85 40 is no character there.
  const std::string sjis = support::fixture(
      "console-sjis.log", "INFO x\r\nERROR \x90\xDA\x91\xB1 \x8E\xB8\x94\x73\r\n"
                          "ERROR \x83\x66\x81\x5B\x83\x5E \x85\x40 x\r\n");
  const std::string utf8 = support::fixture(
      "console-utf8.log", "INFO x\r\nERROR \xE6\x8E\xA5\xE7\xB6\x9A \xE5\xA4\xB1\xE6\x95\x97\r\n");
  const std::string shown_wide =
      "ERROR \xE6\x8E\xA5\xE7\xB6\x9A \xE5\xA4\xB1\xE6\x95\x97\n"
      "ERROR \xE3\x83\x87\xE3\x83\xBC\xE3\x82\xBF x\n";
  const struct {
    const char* name;
    std::string log;
    std::string shown;  // the pane's rows, in UTF-8
  } cases[] = {
      {"utf16", utf16, shown_wide},
      {"sjis", sjis,
       "ERROR \xE6\x8E\xA5\xE7\xB6\x9A \xE5\xA4\xB1\xE6\x95\x97\n"
       "ERROR \xE3\x83\x87\xE3\x83\xBC\xE3\x82\xBF \xEF\xBF\xBD@ x\n"},
      {"utf8", utf8, "ERROR \xE6\x8E\xA5\xE7\xB6\x9A \xE5\xA4\xB1\xE6\x95\x97\n"},
  };
  const std::string wine = std::getenv("TEST_RUNNER") ? std::getenv("TEST_RUNNER") : "wine";
  for (const auto& c : cases) {
    const std::string filed = support::temp_dir() + "/console-" + c.name + ".out";
    const std::string run = wine + " '" + support::linesift_path() + "' ERROR '" + c.log + "'";
    EXPECT_EQ(shown_in_a_pane(run + "; echo \"[status $?]\"; " + run + " > '" + filed + "'"),
              c.shown + "[status 0]\n[end]\n")
        << c.name;
    const auto bytes = support::run(support::linesift_path(), {"ERROR", c.log});
    EXPECT_EQ(support::read_file(filed), bytes.out) << c.name;
  }
  EXPECT_EQ(support::read_file(support::temp_dir() + "/console-utf16.out"),
            "\xFF\xFE" + support::utf16(u"ERROR \u63A5\u7D9A \u5931\u6557\r\nERROR \u30C7\u30FC\u30BF x\r\n"));
  EXPECT_EQ(support::read_file(support::temp_dir() + "/console-sjis.out"),
            "ERROR \x90\xDA\x91\xB1 \x8E\xB8\x94\x73\r\nERROR \x83\x66\x81\x5B\x83\x5E \x85\x40 x\r\n");
}

}  // namespace
