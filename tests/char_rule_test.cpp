#include "text/char_rule.h"

#include <gtest/gtest.h>

#include "text/code_pages.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cwchar>
#include <random>
#include <string>
#include <vector>

#ifndef _WIN32
#include <locale.h>
#include <sys/wait.h>
#include <unistd.h>

#include <clocale>

#include "os/os.h"
#include "support.h"
#endif

namespace {

using text::CharCarry;
using text::CharForm;
using text::CharRule;

// Each case: an encoding's rule, text of whole characters, and the carry at every position
// (what the position owes to a character begun before it; 4 right after a GB18030 lead byte).
TEST(CharacterRule, TheCarryAtEveryPositionOfWholeCharacters) {
  const struct {
    const char* name;
    const char* codeset;
    std::string text;
    std::vector<CharCarry> carries;
  } cases[] = {
      // 8F B0 A1 is one character of three bytes, then "E" and 8E B1 (half-width katakana).
      {"euc-jp",
       "EUC-JP",
       "\x8F\xB0\xA1"
       "E\x8E\xB1\xB0\xA1",
       {0, 2, 1, 0, 0, 1, 0, 1}},
      // 8E A2 A1 A1 is one character of four bytes.
      {"euc-tw", "EUC-TW", "a\x8E\xA2\xA1\xA1\xC4\xA1", {0, 0, 3, 2, 1, 0, 1}},
      // 81 30 82 30 of four bytes, B0 A1 and 81 40 of two.
      {"gb18030", "GB18030", "\x81\x30\x82\x30\xB0\xA1\x81\x40 ", {0, 4, 2, 1, 0, 4, 0, 4, 0}},
      {"shift_jis",
       "SHIFT_JIS",
       "\x83\x41"
       "A\x95\x95",
       {0, 1, 0, 0, 1}},
      {"utf-8", "UTF-8", "\xE3\x82\xA2", {0, 0, 0}},
  };
  for (const auto& c : cases) {
    const CharRule rule = text::rule_of_codeset(c.codeset);
    const char* begin = c.text.data();
    ASSERT_EQ(c.carries.size(), c.text.size()) << c.name;
    for (std::size_t at = 0; at < c.text.size(); ++at) {
      EXPECT_EQ(text::carry_at(begin, begin + at, rule, 0), c.carries[at]) << c.name << " " << at;
      // Cut at every edge before it, the carry at the edge carried over.
      for (std::size_t edge = 0; edge <= at; ++edge) {
        const CharCarry at_edge = text::carry_at(begin, begin + edge, rule, 0);
        EXPECT_EQ(text::carry_at(begin + edge, begin + at, rule, at_edge), c.carries[at])
            << c.name << " " << edge << " " << at;
      }
    }
  }
}

TEST(CharacterRule, NamedByTheCodeset) {
  EXPECT_EQ(text::rule_of_codeset("eucJP").form, CharForm::euc_jp);
  EXPECT_EQ(text::rule_of_codeset("EUC-JISX0213").form, CharForm::euc_jp);
  EXPECT_EQ(text::rule_of_codeset("EUC-TW").form, CharForm::euc_tw);
  EXPECT_EQ(text::rule_of_codeset("gb18030").form, CharForm::gb18030);
  for (const char* codeset : {"SHIFT_JIS", "GBK", "EUC-KR", "BIG5", "BIG5-HKSCS", "JOHAB"})
    EXPECT_EQ(text::rule_of_codeset(codeset).form, CharForm::double_byte) << codeset;
  for (const char* codeset : {"UTF-8", "ISO-8859-1", "ANSI_X3.4-1968", ""})
    EXPECT_EQ(text::rule_of_codeset(codeset).form, CharForm::single) << codeset;
}

// A code page by its number, its own names and the names of its encoding, and the codeset it
// is read by: the rule of its characters.
TEST(CharacterRule, OfACodePageNamedOnWindows) {
  const struct {
    unsigned code_page;
    std::vector<const char*> names;
    const char* codeset;
    CharForm form;
  } cases[] = {
      {932,
       {"932", "cp932", "MS932", "Shift_JIS", "shift-jis", "SJIS", "Windows-31J", "IBM943",
        "csShiftJIS", "MS_KANJI", "CP932//TRANSLIT"},
       "CP932",
       CharForm::double_byte},
      {65001, {"65001", "UTF-8", "utf8", "CP65001"}, "UTF-8", CharForm::single},
      {20932, {"20932", "EUC-JP", "eucJP", "UJIS", "eucJP-ms"}, "EUC-JP", CharForm::euc_jp},
      {936, {"936", "GBK", "CP936", "GB2312"}, "CP936", CharForm::double_byte},
      {54936, {"GB18030", "54936"}, "GB18030", CharForm::gb18030},
      {949, {"UHC", "949"}, "CP949", CharForm::double_byte},
      {51949, {"EUC-KR"}, "EUC-KR", CharForm::double_byte},
      {950, {"Big5", "CP950"}, "CP950", CharForm::double_byte},
      {1361, {"JOHAB", "1361"}, "JOHAB", CharForm::double_byte},
      {1252, {"1252", "windows-1252", "CP1252"}, "CP1252", CharForm::single},
      {437, {"IBM437", "437"}, "CP437", CharForm::single},
      {28591, {"ISO-8859-1", "latin1"}, "CP28591", CharForm::single},
      {28605, {"ISO-8859-15"}, "CP28605", CharForm::single},
  };
  for (const auto& c : cases) {
    for (const char* name : c.names) EXPECT_EQ(text::code_page_of_name(name), c.code_page) << name;
    EXPECT_EQ(text::codeset_of_code_page(c.code_page), c.codeset);
    EXPECT_EQ(text::rule_of_codeset(c.codeset).form, c.form) << c.codeset;
    EXPECT_EQ(text::multibyte_code_page_known(c.code_page), c.form != CharForm::single ||
                                                               c.code_page == 65001)
        << c.code_page;
  }
  for (const char* none : {"", "NO-SUCH-CODE", "UTF-16X", "CP", "123456", "ISO-8859-", "0", "//"})
    EXPECT_EQ(text::code_page_of_name(none), 0u) << none;
  EXPECT_FALSE(text::multibyte_code_page_known(50220));  // ISO-2022-JP: shifts
}

#ifndef _WIN32

// Text of whole characters as the C library of the locale in use reads them: each character
// is made of random bytes drawn until mbrlen calls them a complete character (a draw it calls
// invalid is dropped). starts: where each character begins. multibyte_only: first bytes above
// 0x7F only, for long stretches with no byte that only begins a character.
struct Drawn {
  std::string text;
  std::vector<bool> starts;
  std::size_t multibyte = 0;
  std::size_t of_length[5] = {};  // characters of 1 to 4 bytes
};

unsigned char random_byte(std::mt19937& rng, bool high) {
  switch (rng() % 8) {
    case 0:
    case 1:
      return static_cast<unsigned char>(0x30 + rng() % 10);  // GB18030's second and fourth
    case 2:
      return static_cast<unsigned char>(0x8E + rng() % 2);  // EUC's longer characters
    case 3:
    case 4:
      if (!high) return static_cast<unsigned char>(rng() % 0x80);
      [[fallthrough]];
    default:
      return static_cast<unsigned char>(0x80 + rng() % 0x80);
  }
}

Drawn draw_text(std::mt19937& rng, std::size_t size, bool multibyte_only) {
  Drawn drawn;
  while (drawn.text.size() < size) {
    std::mbstate_t state{};
    std::string character;
    for (;;) {
      const char b = static_cast<char>(random_byte(rng, character.empty() && multibyte_only));
      character += b;
      const std::size_t got = std::mbrlen(&b, 1, &state);
      if (got == static_cast<std::size_t>(-2)) continue;
      if (got == static_cast<std::size_t>(-1)) character.clear();
      break;
    }
    if (character.empty()) continue;
    drawn.starts.push_back(true);
    drawn.starts.resize(drawn.starts.size() + character.size() - 1, false);
    drawn.multibyte += character.size() > 1;
    ++drawn.of_length[std::min<std::size_t>(character.size(), 4)];
    drawn.text += character;
  }
  return drawn;
}

// The carry the rule should give at each position, from where characters begin: the bytes to
// the next start, but carry_undecided right after a GB18030 lead byte, where the byte at the
// position itself decides.
std::vector<CharCarry> carries_of(const Drawn& drawn, const CharRule& rule) {
  std::vector<CharCarry> carries(drawn.text.size() + 1, 0);
  std::size_t next = drawn.text.size();
  for (std::size_t i = drawn.text.size(); i-- > 0;) {
    carries[i] = drawn.starts[i] ? 0 : static_cast<CharCarry>(next - i);
    if (drawn.starts[i]) next = i;
  }
  if (rule.form == CharForm::gb18030)
    for (std::size_t i = 1; i < drawn.text.size(); ++i)
      if (drawn.starts[i - 1] && !drawn.starts[i]) carries[i] = text::carry_undecided;
  return carries;
}

// Under the locale name made in locpath: the rule against mbrlen at every position of random
// text of whole characters, and the carry where the text is cut at buffer edges. Returns the
// status the child ends with: 0 when they agree, 1 at the first difference (named on standard
// error), 77 when the locale does not load or its C library reads no multibyte character.
int check_locale(const std::string& name, const std::string& locpath, CharForm form) {
  setenv("LOCPATH", locpath.c_str(), 1);
  const locale_t made = newlocale(LC_ALL_MASK, name.c_str(), nullptr);
  unsetenv("LOCPATH");
  if (!made) return 77;
  uselocale(made);
  const CharRule rule = os::system_char_rule();
  auto differ = [&](const char* what, std::size_t at, long got, long want) {
    std::fprintf(stderr, "%s: %s at %zu: %ld, mbrlen gives %ld\n", name.c_str(), what, at, got,
                 want);
    return 1;
  };
  if (rule.form != form) return differ("the form of the rule", 0, static_cast<long>(rule.form),
                                       static_cast<long>(form));
  std::mt19937 rng(18030);
  for (const bool multibyte_only : {false, true}) {
    const Drawn drawn = draw_text(rng, 60000, multibyte_only);
    if (drawn.multibyte == 0) return 77;
    const std::vector<CharCarry> want = carries_of(drawn, rule);
    const char* begin = drawn.text.data();
    const std::size_t size = drawn.text.size();
    // From the start, at every position.
    for (std::size_t at = 0; at < size; ++at) {
      if (text::begins_character(begin, begin + at, rule) != drawn.starts[at])
        return differ("begins a character", at, text::begins_character(begin, begin + at, rule),
                      drawn.starts[at]);
      if (text::carry_at(begin, begin + at, rule, 0) != want[at])
        return differ("carry", at, text::carry_at(begin, begin + at, rule, 0), want[at]);
    }
    // The plain forward walk.
    for (std::size_t at = 0; at < size; at += text::char_length(drawn.text, at, rule))
      if (!drawn.starts[at]) return differ("walk", at, 1, 0);
    // Cut at every position: the carry at the cut, then at the positions after it in the
    // next buffer.
    for (std::size_t edge = 0; edge < size; ++edge) {
      for (std::size_t at = edge; at < std::min(size, edge + 6); ++at) {
        const CharCarry got = text::carry_at(begin + edge, begin + at, rule, want[edge]);
        if (got != want[at]) return differ("carry after a cut", at, got, want[at]);
      }
    }
    // Buffers of random sizes one after another, the carry handed from each to the next.
    CharCarry carry = 0;
    for (std::size_t from = 0, to = 0; from < size; from = to) {
      to = std::min(size, from + rng() % 9);
      carry = text::carry_at(begin + from, begin + to, rule, carry);
      if (carry != want[to]) return differ("carry chained", to, carry, want[to]);
    }
    std::printf("%s: %zu bytes, characters of 1-4 bytes: %zu %zu %zu %zu\n", name.c_str(), size,
                drawn.of_length[1], drawn.of_length[2], drawn.of_length[3], drawn.of_length[4]);
  }
  std::fflush(stdout);
  return 0;
}

// The rule that both programs take from the locale, against the C library's own character
// lengths (mbrlen), under each multibyte locale that is not UTF-8: at every position of random
// text, whether it begins a character, and the carry where the text is cut at buffer edges.
TEST(CharacterRule, AgreesWithTheCLibraryUnderEachLocale) {
  const struct {
    const char* source;
    const char* charmap;
    CharForm form;
  } locales[] = {
      {"ja_JP", "EUC-JP", CharForm::euc_jp},          {"zh_CN", "GB18030", CharForm::gb18030},
      {"zh_TW", "EUC-TW", CharForm::euc_tw},          {"ja_JP", "SHIFT_JIS", CharForm::double_byte},
      {"zh_CN", "GBK", CharForm::double_byte},        {"zh_TW", "BIG5", CharForm::double_byte},
      {"zh_HK", "BIG5-HKSCS", CharForm::double_byte}, {"ko_KR", "EUC-KR", CharForm::double_byte},
      {"ko_KR", "JOHAB", CharForm::double_byte},
  };
  std::vector<std::string> skipped;
  std::size_t checked = 0;
  for (const auto& l : locales) {
    const std::string name = std::string(l.source) + "." + l.charmap;
    const auto env = support::locale_if_made(l.source, l.charmap);
    if (!env) {
      skipped.push_back(name + " (localedef)");
      continue;
    }
    // Checked in a child process: the C library keeps what newlocale makes of LOCPATH for
    // good, which LeakSanitizer would report. The child names the first difference on
    // standard error and ends with 1, or with 0, or with 77 when the locale does not load.
    std::fflush(stdout);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      const std::string locpath = (*env)[0].substr(std::string("LOCPATH=").size());
      std::_Exit(check_locale(name, locpath, l.form));
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status)) << name;
    if (WEXITSTATUS(status) == 77) {
      skipped.push_back(name + " (no such locale loads, or no multibyte character)");
      continue;
    }
    EXPECT_EQ(WEXITSTATUS(status), 0) << name << ": the rule and mbrlen differ (see above)";
    ++checked;
  }
  for (const std::string& s : skipped) std::printf("skipped: %s\n", s.c_str());
  if (checked == 0) GTEST_SKIP() << "no multibyte locale could be made here";
}

#endif

}  // namespace
