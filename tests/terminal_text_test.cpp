// Text converted for a terminal: the converter of the system layer and the sink that uses it.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "linesift/terminal_output.h"
#include "os/os.h"

#ifndef _WIN32
#include <iconv.h>
#include <locale.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <random>

#include "model.h"
#include "support.h"
#endif

namespace {

#ifndef _WIN32

// U+FFFD in UTF-8.
const std::string fffd = "\xEF\xBF\xBD";

// in converted in the calls that pieces cut it into, the last one at the end of the text.
std::string converted(const char* from, const std::vector<std::string_view>& pieces) {
  os::TextConverter* c = os::open_terminal_converter(from);
  if (!c) return "(no converter from " + std::string(from) + ")";
  std::string out;
  for (std::size_t i = 0; i < pieces.size(); ++i)
    os::convert_for_terminal(c, pieces[i], i + 1 == pieces.size(), out);
  os::close_terminal_converter(c);
  return out;
}

struct ConversionCase {
  const char* name;
  const char* from;
  std::string in;
  std::string out;  // in the terminal's set
};

// The tests run in the C locale, where the terminal's set is taken as UTF-8.
const std::vector<ConversionCase> utf8_cases = {
    // アイウ, 漢字, ① (a character of the code page's own) and a half-width katakana.
    {"cp932", "CP932", "a\x83\x41\x83\x43\x83\x45 \x8A\xBF\x8E\x9A \x87\x40\xB1\n",
     "a\xE3\x82\xA2\xE3\x82\xA4\xE3\x82\xA6 \xE6\xBC\xA2\xE5\xAD\x97 \xE2\x91\xA0\xEF\xBD\xB1\n"},
    // A byte that begins no character, and a lead byte whose next byte ends none: each is
    // U+FFFD, and the text after it reads.
    {"cp932-invalid", "CP932",
     "a\x80"
     "b\x81 c",
     "a" + fffd + "b" + fffd + " c"},
    {"cp932-cut-at-end", "CP932", "a\x83\x41\x83", "a\xE3\x82\xA2" + fffd},
    {"utf16", "UTF-16LE", support::utf16(u"a\u30A2\u6F22 \U0001F600\r\n"),
     "a\xE3\x82\xA2\xE6\xBC\xA2 \xF0\x9F\x98\x80\r\n"},
    // A surrogate without its pair is one U+FFFD; the unit after it is text.
    {"utf16-lone-high", "UTF-16LE", support::utf16(u"a") + std::string("\x00\xD8", 2) + support::utf16(u"b\n"),
     "a" + fffd + "b\n"},
    {"utf16-lone-low", "UTF-16LE", support::utf16(u"a") + std::string("\x00\xDC", 2) + support::utf16(u"b\n"),
     "a" + fffd + "b\n"},
    {"utf16-high-at-end", "UTF-16LE", support::utf16(u"ab") + "\x3D\xD8", "ab" + fffd},
    {"utf16-odd-byte-at-end", "UTF-16LE", support::utf16(u"ab") + "x", "ab" + fffd},
};

// Whether the C library converts from the character set here: a C library without its
// converter modules (as qemu-user runs for another processor) has UTF-16 alone.
bool converts_here(const char* from) {
  os::TextConverter* c = os::open_terminal_converter(from);
  os::close_terminal_converter(c);
  if (!c) std::printf("skipped: no converter from %s here\n", from);
  return c != nullptr;
}

TEST(TerminalText, ConvertsToUtf8UnderTheCLocale) {
  for (const ConversionCase& c : utf8_cases) {
    if (!converts_here(c.from)) continue;
    EXPECT_EQ(converted(c.from, {c.in}), c.out) << c.name;
  }
}

// The code pages of single bytes and pairs, decoded through a table of what the C library
// gives for each, filled a lead byte at a time as the text holds it: every byte, every pair
// of each lead byte, and random text of them and of runs of ASCII cut in random places, as
// the C library decodes them one by one. EUC-JP (three bytes after 8F) and GB18030 (four
// after most lead bytes) leave the table for iconv at their first such lead byte.
TEST(TerminalText, CodePagesOfPairsDecodeAsTheCLibraryDoes) {
  for (const char* from : {"CP932", "CP936", "CP949", "CP950", "EUC-KR", "BIG5", "EUC-JP",
                           "GB18030"}) {
    if (!converts_here(from)) continue;
    std::string every;
    for (int b = 0; b < 256; ++b) every += {static_cast<char>(b), ' '};
    for (int lead = 0x80; lead < 256; ++lead)
      for (int after = 0; after < 256; ++after)
        every += {static_cast<char>(lead), static_cast<char>(after), 'a'};
    EXPECT_TRUE(converted(from, {every}) == model::decoded_one_by_one(from, every)) << from;
    std::mt19937 rng(7);
    for (int i = 0; i < 200; ++i) {
      std::string text;
      for (int n = 0; n < 40; ++n) {
        text += static_cast<char>(rng() % 3 ? 0x80 + rng() % 128 : rng() % 128);
        // Runs of ASCII as long as a word and more, as between the characters of a log line.
        if (rng() % 4 == 0) text.append(rng() % 20, static_cast<char>(0x20 + rng() % 0x5F));
      }
      const std::size_t cut = rng() % (text.size() + 1);
      const std::string_view in = text;
      ASSERT_EQ(converted(from, {in.substr(0, cut), in.substr(cut)}), model::decoded_one_by_one(from, in))
          << from << " " << testing::PrintToString(text) << " cut at " << cut;
    }
  }
}

TEST(TerminalText, TextCutAtEveryByteConvertsAsAWhole) {
  for (const ConversionCase& c : utf8_cases) {
    if (!converts_here(c.from)) continue;
    const std::string_view in = c.in;
    for (std::size_t cut = 0; cut <= in.size(); ++cut)
      EXPECT_EQ(converted(c.from, {in.substr(0, cut), in.substr(cut)}), c.out)
          << c.name << " cut at " << cut;
    // A byte a call.
    std::vector<std::string_view> bytes;
    for (std::size_t i = 0; i < in.size(); ++i) bytes.push_back(in.substr(i, 1));
    bytes.push_back({});
    EXPECT_EQ(converted(c.from, bytes), c.out) << c.name << " a byte a call";
  }
}

TEST(TerminalText, TextLongerThanTheConvertersBuffers) {
  if (!converts_here("UTF-16LE")) GTEST_SKIP() << "no converter from UTF-16LE here";
  std::u16string units;
  std::string want;
  for (int i = 0; i < 5000; ++i) {
    units += i % 7 == 0 ? u'\xDC00' : u'\u30A2';
    want += i % 7 == 0 ? fffd : "\xE3\x82\xA2";
  }
  const std::string in = support::utf16(units) + std::string("\x00\xD8", 2);
  want += fffd;
  EXPECT_EQ(converted("UTF-16LE", {in}), want);
  EXPECT_EQ(converted("UTF-16LE",
                      {std::string_view(in).substr(0, 4097), std::string_view(in).substr(4097)}),
            want);
}

TEST(TerminalText, AfterTheEndTheConverterStartsAfresh) {
  if (!converts_here("UTF-16LE")) GTEST_SKIP() << "no converter from UTF-16LE here";
  os::TextConverter* c = os::open_terminal_converter("UTF-16LE");
  ASSERT_NE(c, nullptr);
  std::string out;
  os::convert_for_terminal(c, support::utf16(u"a") + std::string(1, '\0'), true, out);
  os::convert_for_terminal(c, support::utf16(u"b"), true, out);
  os::close_terminal_converter(c);
  EXPECT_EQ(out, "a" + fffd + "b");
}

TEST(TerminalText, NoConverterFromACharacterSetIconvLacks) {
  EXPECT_EQ(os::open_terminal_converter("NO-SUCH-CHARACTER-SET"), nullptr);
  os::close_terminal_converter(nullptr);
}

// Under ja_JP.SJIS, made for this test run: each case converted in a child process (the C
// library keeps what newlocale makes of LOCPATH for good, which LeakSanitizer would report),
// which writes the results a line each to the pipe. Ends with 77 when the locale does not
// load.
int convert_in_locale(const std::string& name, const std::string& locpath,
                      const std::vector<ConversionCase>& cases, int pipe_out) {
  setenv("LOCPATH", locpath.c_str(), 1);
  const locale_t made = newlocale(LC_ALL_MASK, name.c_str(), nullptr);
  unsetenv("LOCPATH");
  if (!made) return 77;
  uselocale(made);
  std::string results;
  for (const ConversionCase& c : cases) results += converted(c.from, {c.in}) + "\n";
  return write(pipe_out, results.data(), results.size()) == static_cast<ssize_t>(results.size())
             ? 0
             : 1;
}

TEST(TerminalText, UnderALegacyLocaleInItsSetWithQuestionMarks) {
  const auto env = support::locale_if_made("ja_JP", "SHIFT_JIS", "ja_JP.SJIS");
  if (!env) GTEST_SKIP() << "localedef cannot make ja_JP.SJIS here";
  // Shift_JIS has no U+FFFD, no ① and no emoji: each is '?'.
  const std::vector<ConversionCase> cases = {
      {"utf16", "UTF-16LE", support::utf16(u"a\u30A2\u6F22 \U0001F600 \u2460"), "a\x83\x41\x8A\xBF ? ?"},
      {"utf16-lone-high", "UTF-16LE", support::utf16(u"a") + std::string("\x00\xD8", 2) + support::utf16(u"b"),
       "a?b"},
      {"utf16-cut-at-end", "UTF-16LE", support::utf16(u"\u30A2") + "x", "\x83\x41?"},
      {"cp932", "CP932", "\x83\x41\x87\x40\x80z", "\x83\x41??z"},
      {"utf8", "UTF-8", "\xE3\x82\xA2\xEF\xBF\xBD\xFF", "\x83\x41??"},
  };
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  std::fflush(stdout);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    close(fds[0]);
    const std::string locpath = (*env)[0].substr(std::string("LOCPATH=").size());
    std::_Exit(convert_in_locale("ja_JP.SJIS", locpath, cases, fds[1]));
  }
  close(fds[1]);
  std::string results;
  char buffer[4096];
  for (ssize_t n; (n = read(fds[0], buffer, sizeof buffer)) > 0;)
    results.append(buffer, static_cast<std::size_t>(n));
  close(fds[0]);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  if (WEXITSTATUS(status) == 77) GTEST_SKIP() << "ja_JP.SJIS does not load";
  ASSERT_EQ(WEXITSTATUS(status), 0);
  std::string want;
  for (const ConversionCase& c : cases) want += c.out + "\n";
  EXPECT_EQ(results, want);
}

// A sink that keeps what is written to it, and fails every write once fail is set.
struct Kept {
  std::string bytes;
  std::vector<std::size_t> writes;  // the size of each write
  bool fail = false;
};

bool keep(void* context, std::string_view bytes, os::Error& error) {
  Kept& kept = *static_cast<Kept*>(context);
  if (kept.fail) {
    error = {5};
    return false;
  }
  kept.bytes += bytes;
  kept.writes.push_back(bytes.size());
  return true;
}

TEST(TerminalOutput, BytesGoThroughUntilACharacterSetIsSet) {
  if (!converts_here("UTF-16LE")) GTEST_SKIP() << "no converter from UTF-16LE here";
  Kept kept;
  linesift::TerminalOutput terminal{{keep, &kept, true}};
  const linesift::Sink sink = terminal_sink(terminal);
  EXPECT_TRUE(sink.is_standard_output);
  os::Error error;
  ASSERT_TRUE(sink.write(sink.context, "ab\x83", error));
  ASSERT_TRUE(convert_terminal_output_from(terminal, "UTF-16LE"));
  // The cut character, its first byte in one write and its second in the next.
  ASSERT_TRUE(sink.write(sink.context, support::utf16(u"c\u30A2") + "\x3D", error));
  ASSERT_TRUE(sink.write(sink.context, std::string("\xD8", 1), error));
  ASSERT_TRUE(finish_terminal_output(terminal, error));
  EXPECT_EQ(kept.bytes,
            "ab\x83"
            "c\xE3\x82\xA2" +
                fffd);
  EXPECT_EQ(terminal.converter, nullptr);
}

TEST(TerminalOutput, WithoutACharacterSetTheEndWritesNothing) {
  Kept kept;
  linesift::TerminalOutput terminal{{keep, &kept, true}};
  const linesift::Sink sink = terminal_sink(terminal);
  os::Error error;
  ASSERT_TRUE(sink.write(sink.context, "a\n", error));
  EXPECT_FALSE(convert_terminal_output_from(terminal, "NO-SUCH-CHARACTER-SET"));
  ASSERT_TRUE(sink.write(sink.context, "b\n", error));
  ASSERT_TRUE(finish_terminal_output(terminal, error));
  EXPECT_EQ(kept.bytes, "a\nb\n");
  EXPECT_EQ(kept.writes, (std::vector<std::size_t>{2, 2}));
}

TEST(TerminalOutput, AFailedWriteIsReportedAndNothingIsWrittenAfterIt) {
  if (!converts_here("UTF-16LE")) GTEST_SKIP() << "no converter from UTF-16LE here";
  Kept kept;
  linesift::TerminalOutput terminal{{keep, &kept, true}};
  const linesift::Sink sink = terminal_sink(terminal);
  ASSERT_TRUE(convert_terminal_output_from(terminal, "UTF-16LE"));
  kept.fail = true;
  os::Error error;
  EXPECT_FALSE(sink.write(sink.context, support::utf16(u"a") + "\x3D", error));
  EXPECT_EQ(error.code, 5u);
  kept.fail = false;
  os::Error finish_error;
  EXPECT_TRUE(finish_terminal_output(terminal, finish_error));
  EXPECT_EQ(kept.bytes, "");
  EXPECT_EQ(finish_error.code, 0u);
}

TEST(TerminalOutput, AFailedWriteAtTheEndIsReported) {
  if (!converts_here("UTF-16LE")) GTEST_SKIP() << "no converter from UTF-16LE here";
  Kept kept;
  linesift::TerminalOutput terminal{{keep, &kept, true}};
  const linesift::Sink sink = terminal_sink(terminal);
  ASSERT_TRUE(convert_terminal_output_from(terminal, "UTF-16LE"));
  os::Error error;
  ASSERT_TRUE(sink.write(sink.context, "\x3D", error));
  // The cut character's U+FFFD cannot be written.
  kept.fail = true;
  EXPECT_FALSE(finish_terminal_output(terminal, error));
  EXPECT_EQ(error.code, 5u);
  EXPECT_EQ(terminal.converter, nullptr);
}

#else

std::string units_of(std::u16string_view text) {
  std::string bytes;
  for (const char16_t u : text) bytes += {static_cast<char>(u & 0xFF), static_cast<char>(u >> 8)};
  return bytes;
}

// The console's converter gives UTF-16LE units: the same whatever the writes the text is cut
// into, a byte that begins no character of the code page (or a surrogate without its pair)
// as U+FFFD, and a character that the end of the text cuts off as one U+FFFD.
TEST(TerminalText, TheConsoleGetsUtf16FromEachCodePage) {
  ASSERT_TRUE(os::stdout_is_terminal() == os::stdout_is_console());
  EXPECT_EQ(os::open_terminal_converter("NO-SUCH-CHARACTER-SET"), nullptr);
  const struct {
    const char* codeset;
    std::string text;
    std::u16string shown;
  } cases[] = {
      {"CP932", "\x83\x47\x83\x89\x81\x5B a\x85\x40\r\n\x83", u"\u30A8\u30E9\u30FC a\uFFFD@\r\n\uFFFD"},
      // A character cut off by another byte: each of its bytes begins none.
      {"UTF-8", "\xE3\x82\xA8 \xF0\x9F\x98\x80 \xE3\x82\n\xFF\xE3",
       u"\u30A8 \U0001F600 \uFFFD\uFFFD\n\uFFFD\uFFFD"},
      {"UTF-16LE", units_of(u"\u30A8\n") + std::string("\x3D\xD8" "a\x00\x3D", 5),
       u"\u30A8\n\uFFFDa\uFFFD"},
  };
  for (const auto& c : cases) {
    for (std::size_t cut = 0; cut <= c.text.size(); ++cut) {
      os::TextConverter* converter = os::open_terminal_converter(c.codeset);
      ASSERT_NE(converter, nullptr) << c.codeset;
      std::string out;
      os::convert_for_terminal(converter, std::string_view(c.text).substr(0, cut), false, out);
      os::convert_for_terminal(converter, std::string_view(c.text).substr(cut), true, out);
      os::close_terminal_converter(converter);
      EXPECT_EQ(out, units_of(c.shown)) << c.codeset << " cut at " << cut;
    }
  }
}

#endif

}  // namespace
