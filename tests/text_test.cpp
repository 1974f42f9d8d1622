// Text rules without files: the text-stream rules over any split of the reads, the command
// line splitter, directory parts and UTF-8.
#include <gtest/gtest.h>
#include <iconv.h>

#include <optional>
#include <random>
#include <string>
#include <vector>

#include "model.h"
#include "text/checksum.h"
#include "text/command_line.h"
#include "text/encoding_guess.h"
#include "text/kernels.h"
#include "text/line_encoding.h"
#include "text/paths.h"
#include "text/search.h"
#include "text/template_names.h"
#include "text/text_stream.h"
#include "text/utf16.h"

namespace {

std::vector<text::Kernel> kernels_here() {
  std::vector<text::Kernel> kinds{text::Kernel::portable};
  for (const text::Kernel kind : {text::Kernel::sse2, text::Kernel::avx2})
    if (text::kernel::kernels_of(kind)) kinds.push_back(kind);
  return kinds;
}

// Feeds bytes to the text-stream rules in reads of up to longest bytes, as the reader does.
std::string translate_in_reads(const std::string& bytes, std::mt19937& rng, std::size_t longest,
                               text::Kernel kind) {
  text::TextStreamState state;
  std::string out;
  for (std::size_t at = 0; at < bytes.size();) {
    // Reads of about a vector or two, where a CR at a read's end meets a kernel's last lane.
    const std::size_t near_vectors = (16u << rng() % 3) + rng() % 3 - 1;
    const std::size_t wanted = longest > 16 && rng() % 2 ? near_vectors : 1 + rng() % longest;
    const std::size_t n = std::min(wanted, bytes.size() - at);
    std::string chunk = bytes.substr(at, n);
    at += n;
    bool cr_in_front = false;
    chunk.resize(text::translate_text(state, chunk.data(), chunk.size(), cr_in_front, kind));
    out += (cr_in_front ? "\r" : "") + chunk;
  }
  if (text::finish_text(state)) out += '\r';
  return out;
}

// Text of the bytes that the rules treat apart, thick (short texts) or thin among letters (long
// ones, so that the vector kernels meet them at every offset of a vector, and several in one).
std::string text_stream_bytes(std::mt19937& rng, std::size_t size, unsigned letters) {
  const char special[] = {'\r', '\n', '\x1A'};
  std::string bytes;
  for (std::size_t i = 0; i < size; ++i)
    bytes += rng() % (letters + 3) < 3 ? special[rng() % 3] : static_cast<char>('a' + rng() % 3);
  return bytes;
}

TEST(TextStream, AnySplitOfTheReadsGivesTheWholeTranslationWithEveryKernel) {
  std::mt19937 rng(5);
  for (const text::Kernel kind : kernels_here()) {
    for (int round = 0; round < 3000; ++round) {
      const bool long_text = round % 2 == 1;
      const std::string bytes = long_text ? text_stream_bytes(rng, rng() % 300, 4 + round % 40)
                                          : text_stream_bytes(rng, rng() % 12, 1);
      // 0x1A among them is text like any other byte.
      ASSERT_EQ(translate_in_reads(bytes, rng, long_text ? 150 : 5, kind),
                model::through_text_stream(bytes))
          << round << " kernel " << static_cast<int>(kind);
    }
  }
}

TEST(TextStream, WrittenTextHasACrInFrontOfEveryLfWithEveryKernel) {
  std::mt19937 rng(9);
  for (const text::Kernel kind : kernels_here()) {
    for (int round = 0; round < 2000; ++round) {
      const std::string bytes = text_stream_bytes(rng, rng() % 300, round % 30);
      std::string out(text::written_text_room(bytes.size()), '\0');
      out.resize(text::written_text(bytes.data(), bytes.size(), out.data(), kind));
      ASSERT_EQ(out, model::written_to_text_stream(bytes))
          << round << " kernel " << static_cast<int>(kind);
      // Text whose CR LF pairs were kept: a CR only in front of an LF that lacks one.
      for (const bool after_cr : {false, true}) {
        std::string kept(text::written_text_room(bytes.size()), '\0');
        kept.resize(
            text::written_kept_text(bytes.data(), bytes.size(), kept.data(), after_cr, kind));
        ASSERT_EQ(kept, model::written_kept_text(bytes, after_cr)) << round << " kernel " << static_cast<int>(kind);
      }
    }
  }
}

TEST(CommandLine, SplitsByTheWindowsRules) {
  const text::CharRule none{};
  const struct {
    std::string line;
    std::vector<std::string> words;
  } cases[] = {
      {"vim +12 a.log", {"vim", "+12", "a.log"}},
      {"  \"a b\"\tc\r\nd ", {"a b", "c", "d"}},
      {R"(a\\b "c\\" d\"e "f""g")", {R"(a\\b)", "c\\", "d\"e", "f\"g"}},
      {R"("a\\\"b")", {"a\\\"b"}},
      {"\"\"", {""}},
      {"", {}},
  };
  for (const auto& c : cases) EXPECT_EQ(text::split_command_line(c.line, none), c.words) << c.line;
}

TEST(CommandLine, ASecondByteIsNeverABackslashOrAQuote) {
  // "dソ" ends in 0x5C in code page 932; so do 表 and 能.
  const std::string so = "d\x83\x5C";
  for (const unsigned code_page : {932u, 936u, 949u, 950u, 1361u}) {
    const text::CharRule rule = text::rule_of_code_page(code_page);
    EXPECT_EQ(text::split_command_line("rec \"" + so + "\" 1\n", rule),
              (std::vector<std::string>{"rec", so, "1"}))
        << code_page;
    EXPECT_EQ(text::split_command_line(so + " x", rule), (std::vector<std::string>{so, "x"}));
  }
  // Without lead bytes 0x5C is a backslash, and escapes the quote.
  EXPECT_EQ(text::split_command_line("\"d\x83\\\" 1", text::CharRule{}),
            (std::vector<std::string>{"d\x83\" 1"}));
}

TEST(CommandLine, WordsJoinBackToALineThatSplitsIntoThem) {
  const text::LeadBytes cp932 = text::lead_bytes_of_code_page(932);
  const std::vector<std::string> words = {"a b", "", "c\\", "\\\"", "\x83\x5C\"", "\x95\\\\"};
  EXPECT_EQ(text::split_command_line(model::join_command_line(words, cp932),
                                     text::double_byte_rule(cp932)),
            words);
}

TEST(CommandLine, TheTemplateIsSplitBeforeThePathIsFilledIn) {
  const text::CharRule none{};
  using Words = std::vector<std::string>;
  // The path is part of one word whatever it holds; the template's quotes keep their meaning.
  EXPECT_EQ(text::command_words("rec \"%s\" +%d", "x\" \"+!touch pwned", 1, none),
            (Words{"rec", "x\" \"+!touch pwned", "+1"}));
  EXPECT_EQ(text::command_words("rec %s %d\n", "a b\\\"c\nd\\", 12, none),
            (Words{"rec", "a b\\\"c\nd\\", "12"}));
  EXPECT_EQ(text::command_words("code -g \"%s:%d\" x%%s %%%s", "p q", 3, none),
            (Words{"code", "-g", "p q:3", "x%s", "%p q"}));
  // Backslashes before a placeholder are literal, as before any other character.
  EXPECT_EQ(text::command_words("rec \\%s \\\\\"%s\"", "\"q", 1, none),
            (Words{"rec", "\\\"q", "\\\"q"}));
  // A placeholder alone is a word, even when it stands for nothing.
  EXPECT_EQ(text::command_words("rec %s", "", 1, none), (Words{"rec", ""}));
  EXPECT_EQ(text::command_words("  \n", "p", 1, none), Words{});
  // Without a blank, quote or backslash in the path: the words of the command as expanded.
  for (const char* pattern :
       {"vim +%d -- \"%s\"", "R \"%s x\" \"a\\\"b\" \\\\\\\"c%%", "a%\"s\" %d"}) {
    const auto expanded =
        text::expand(std::string_view(pattern), std::string_view("p.log"), 7, 100);
    EXPECT_EQ(text::command_words(pattern, "p.log", 7, none),
              text::split_command_line(*expanded, none))
        << pattern;
  }
}

TEST(CommandLine, ALeadByteBeforeAPlaceholderStandsAlone) {
  const text::CharRule cp932 = text::rule_of_code_page(932);
  // 0x83 is a lead byte: before "%s" it is a character of its own and the path is filled in,
  // as expand fills it in for the echo.
  EXPECT_EQ(text::command_words("rec \x83%s", "\"p", 1, cp932),
            (std::vector<std::string>{"rec", "\x83\"p"}));
  // Before any other byte it begins a double-byte character: "\x83%x" stays as it is.
  EXPECT_EQ(text::command_words("rec \x83%x %s", "p", 1, cp932),
            (std::vector<std::string>{"rec", "\x83%x", "p"}));
  // A second byte 0x5C is no backslash before the quote.
  EXPECT_EQ(text::command_words("rec \"\x83\x5C\" %s", "p", 1, cp932),
            (std::vector<std::string>{"rec", "\x83\x5C", "p"}));
}

TEST(CommandLine, AThreeByteEucJpCharacterIsOneCharacter) {
  const text::CharRule euc_jp = text::rule_of_codeset("EUC-JP");
  using Words = std::vector<std::string>;
  // 8F B0 A1 is one character: the quote after it closes the word (read in pairs, its third
  // byte would take the quote as its second).
  EXPECT_EQ(text::command_words("rec \"\x8F\xB0\xA1\" %s", "p", 1, euc_jp),
            (Words{"rec", "\x8F\xB0\xA1", "p"}));
  EXPECT_EQ(text::split_command_line("\"a b\x8F\xB0\xA1\" c", euc_jp),
            (Words{"a b\x8F\xB0\xA1", "c"}));
  // A character ends before a placeholder inside it.
  EXPECT_EQ(text::command_words("rec \x8F\xB0%s", "\"p", 1, euc_jp), (Words{"rec", "\x8F\xB0\"p"}));
  // \x37: the line number 7.
  EXPECT_EQ(text::command_words("rec \x8F%d x", "p", 7, euc_jp), (Words{"rec", "\x8F\x37", "x"}));
}

TEST(CommandLine, APathThatLooksLikeAnOptionGetsADotSlash) {
  EXPECT_EQ(text::command_path("-n.log"), "./-n.log");
  EXPECT_EQ(text::command_path("+!touch x"), "./+!touch x");
  EXPECT_EQ(text::command_path("--"), "./--");
  EXPECT_EQ(text::command_path("a-b.log"), "a-b.log");
  EXPECT_EQ(text::command_path("/var/log/-x"), "/var/log/-x");
  EXPECT_EQ(text::command_path(""), "");
}

std::wstring widen(const std::string& ascii) {
  return std::wstring(ascii.begin(), ascii.end());
}

TEST(Template, FillsPathAndLineInBytesAndInWideTextUpToALimit) {
  const std::string x1020(1020, 'x');
  const struct {
    std::string pattern;
    std::string path;
    std::int64_t line;
    std::size_t limit;
    std::optional<std::string> command;
  } cases[] = {
      {"vim +%d %s\n", "a b.log", 12, 100, "vim +12 a b.log\n"},
      {"R 50%%s %d %x%", "p", 2, 100, "R 50%s 2 %x%"},
      {"%s%s %d", "p", -9, 100, "pp -9"},
      {x1020 + " %d", "", 99, 1023, x1020 + " 99"},  // 1023 units: the limit
      {x1020 + " %d", "", 100, 1023, std::nullopt},
      {"R %s", std::string(3000, 'p'), 1, 3002, "R " + std::string(3000, 'p')},
      {"R %s", std::string(3000, 'p'), 1, 3001, std::nullopt},
      {"", "p", 1, 0, ""},
  };
  for (const auto& c : cases) {
    const auto narrow =
        text::expand(std::string_view(c.pattern), std::string_view(c.path), c.line, c.limit);
    EXPECT_EQ(narrow, c.command) << c.pattern;
    const std::wstring pattern = widen(c.pattern), path = widen(c.path);
    const auto wide =
        text::expand(std::wstring_view(pattern), std::wstring_view(path), c.line, c.limit);
    EXPECT_EQ(wide, c.command ? std::optional<std::wstring>(widen(*c.command)) : std::nullopt)
        << c.pattern;
  }
  // The wide limit counts units: 1000 Hangul syllables are 1000 units, 3000 bytes in UTF-8.
  const std::wstring hangul(1000, L'\uD55C');
  const auto wide = text::expand(std::wstring_view(L"R %s"), std::wstring_view(hangul), 1, 1002);
  EXPECT_EQ(wide, std::optional<std::wstring>(L"R " + hangul));
}

TEST(Template, IntoAnArrayOfTheLongestWindowsCommandLine) {
  // 32,767 units with the terminating zero.
  ASSERT_EQ(text::command_limit, 32766u);
  static char bytes[text::command_limit + 1];
  const std::string longest(text::command_limit - 3, 'x');
  const auto fits = text::expand(std::string_view(longest + " %d"), std::string_view(), 42, bytes);
  ASSERT_TRUE(fits);
  EXPECT_EQ(*fits, longest + " 42");
  EXPECT_EQ(bytes[text::command_limit], '\0');
  EXPECT_FALSE(text::expand(std::string_view(longest + " %d"), std::string_view(), 420, bytes));
}

// %NAME% of a set name is put in before expand(); the placeholders keep their meaning, and
// neither a value nor the path is read again.
TEST(Template, EnvironmentNamesArePutInBeforeThePathAndTheLine) {
  const auto lookup = [](std::string_view name) -> std::optional<std::string> {
    if (name == "LOCALAPPDATA") return "C:\\Users\\u\\AppData\\Local";
    if (name == "ProgramFiles(x86)") return "C:\\Program Files (x86)";
    if (name == "PCT") return "50%d%s%%";
    if (name == "EMPTY") return "";
    if (name == "sv" || name == "d:" || name == "X") return "never";  // never looked up
    return std::nullopt;
  };
  const struct {
    std::string pattern;
    std::string filled;  // expand()ed with the path "P%LOCALAPPDATA%" and the line 7
  } cases[] = {
      {"\"%LOCALAPPDATA%\\Programs\\Microsoft VS Code\\Code.exe\" -g \"%s:%d\"",
       "\"C:\\Users\\u\\AppData\\Local\\Programs\\Microsoft VS Code\\Code.exe\" -g "
       "\"P%LOCALAPPDATA%:7\""},
      {"\"%ProgramFiles(x86)%\\sakura\\sakura.exe\" -Y=%d \"%s\"",
       "\"C:\\Program Files (x86)\\sakura\\sakura.exe\" -Y=7 \"P%LOCALAPPDATA%\""},
      // Unset names, names of one unit and names with '=' stay as written.
      {"%UNSET%\\e.exe %X% %A=B% %d", "%UNSET%\\e.exe %X% %A=B% 7"},
      // A placeholder behind an unset name, or right after a set one, keeps its meaning.
      {"%UNSET%s %UNSET%d", "%UNSETP%LOCALAPPDATA% %UNSET7"},
      {"%LOCALAPPDATA%%d%s", "C:\\Users\\u\\AppData\\Local7P%LOCALAPPDATA%"},
      // %s, %d and %% come first: no name begins with s, d or %.
      {"%sv% %d:% %%LOCALAPPDATA%%", "P%LOCALAPPDATA%v% 7:% %LOCALAPPDATA%"},
      // A '%' in a value stays a '%'.
      {"e %PCT% %d", "e 50%d%s%% 7"},
      {"e%EMPTY%x %d", "ex 7"},
      {"e 100% %d", "e 100% 7"},
      {"e %LOCALAPPDATA", "e %LOCALAPPDATA"},
      {"", ""},
  };
  for (const auto& c : cases) {
    const std::string pattern = text::put_in_environment<char>(c.pattern, lookup);
    EXPECT_EQ(text::expand(std::string_view(pattern), std::string_view("P%LOCALAPPDATA%"), 7, 1000),
              std::optional<std::string>(c.filled))
        << c.pattern;
    const std::wstring wide = text::put_in_environment<wchar_t>(
        widen(c.pattern), [&lookup](std::wstring_view name) -> std::optional<std::wstring> {
          const auto value = lookup(std::string(name.begin(), name.end()));
          return value ? std::optional<std::wstring>(widen(*value)) : std::nullopt;
        });
    EXPECT_EQ(wide, widen(pattern)) << c.pattern;
  }
}

TEST(Template, TheLineEndThatClosesALine) {
  EXPECT_EQ(text::line_end_size(std::string_view("R %d\r\n")), 2u);
  EXPECT_EQ(text::line_end_size(std::string_view("R %d\n")), 1u);
  EXPECT_EQ(text::line_end_size(std::string_view("\n")), 1u);
  EXPECT_EQ(text::line_end_size(std::string_view("R %d")), 0u);
  EXPECT_EQ(text::line_end_size(std::string_view("R %d\r")), 0u);
  EXPECT_EQ(text::line_end_size(std::string_view("")), 0u);
  EXPECT_EQ(text::line_end_size(std::wstring_view(L"R\r\n")), 2u);
  EXPECT_EQ(text::line_end_size(std::u16string_view(u"R\n")), 1u);
}

TEST(CommandLine, AnEditorNamedInTheEnvironmentIsSplitAtBlanksOnly) {
  using Words = std::vector<std::string>;
  EXPECT_EQ(text::blank_separated_words(std::string_view("vim")), Words{"vim"});
  EXPECT_EQ(text::blank_separated_words(std::string_view("  vim -u NONE\t")),
            (Words{"vim", "-u", "NONE"}));
  // No quoting and no shell: quotes, backslashes and $ are characters like any other.
  EXPECT_EQ(text::blank_separated_words(std::string_view("\"my editor\" a\\ b $HOME;x")),
            (Words{"\"my", "editor\"", "a\\", "b", "$HOME;x"}));
  EXPECT_EQ(text::blank_separated_words(std::string_view(" \t\n")), Words{});
  EXPECT_EQ(text::blank_separated_words(std::wstring_view(L"code --wait")),
            (std::vector<std::wstring>{L"code", L"--wait"}));
}

TEST(Paths, DirectoryPartStopsAtTheLastSeparatorThatBeginsACharacter) {
  const text::LeadBytes cp932 = text::lead_bytes_of_code_page(932);
  EXPECT_EQ(text::directory_part("C:\\tools\\hitjump.exe", "\\/", cp932), "C:\\tools\\");
  EXPECT_EQ(text::directory_part("C:\\\x95\\\\x.exe", "\\/", cp932), "C:\\\x95\\\\");
  EXPECT_EQ(text::directory_part("C:\\\x95\\x.exe", "\\/", cp932), "C:\\");
  EXPECT_EQ(text::directory_part("a/b\\c", "/", text::LeadBytes{}), "a/");
  EXPECT_EQ(text::directory_part("hitjump", "/", text::LeadBytes{}), "");
  // Wide paths: every unit stands for itself.
  EXPECT_EQ(text::directory_part(L"C:\\\uC124\uCE58/hitjump.exe", L"\\/", cp932),
            L"C:\\\uC124\uCE58/");
  EXPECT_EQ(text::directory_part(L"hitjump.exe", L"\\/", cp932), L"");
}

TEST(Utf8, CharactersAndWhatIsNoCharacter) {
  EXPECT_EQ(text::utf8_to_utf16("a\xE3\x82\xA8\xF0\x9F\x98\x80"), u"a\u30A8\U0001F600");
  EXPECT_EQ(text::utf8_to_utf16("\xED\x9F\xBF\xEE\x80\x80\xF4\x8F\xBF\xBF"),
            u"\uD7FF\uE000\U0010FFFF");
  // One U+FFFD for each maximal part of a well-formed sequence.
  const struct {
    std::string_view bytes;
    std::u16string_view units;
  } malformed[] = {
      {"\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD"},  // a surrogate breaks off after ED
      {"\xE3\x81", u"\uFFFD"},                  // cut short at the end
      {"\xE3\x81x", u"\uFFFDx"},                // cut short by a byte that cannot follow
      {"\xF0\x9F\x98", u"\uFFFD"},
      {"\xC0\xAF", u"\uFFFD\uFFFD"},                      // overlong: C0 starts nothing
      {"\xE0\x80\xAF", u"\uFFFD\uFFFD\uFFFD"},            // overlong: E0 needs A0..BF next
      {"\xF4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD"},  // above U+10FFFF
      {"\x80\xBF\xF8", u"\uFFFD\uFFFD\uFFFD"},
      {"\xE3\xE3\x82\xA8", u"\uFFFD\u30A8"},
  };
  for (const auto& c : malformed)
    EXPECT_EQ(text::utf8_to_utf16(c.bytes), c.units) << "case " << &c - malformed;
}

// What is UTF-8, held against the C library's converter (iconv from UTF-8) on random bytes
// chosen around the edges of the well-formed ranges, cut at every length.
bool iconv_reads_utf8(const std::string& bytes) {
  const iconv_t convert = iconv_open("UTF-32LE", "UTF-8");
  char* in = const_cast<char*>(bytes.data());
  std::size_t in_left = bytes.size();
  std::string room(4 * bytes.size() + 4, '\0');
  char* out = room.data();
  std::size_t out_left = room.size();
  const bool whole = iconv(convert, &in, &in_left, &out, &out_left) == 0 && in_left == 0;
  iconv_close(convert);
  return whole;
}

TEST(Utf8, WhatReadsAsUtf8AgreesWithTheCLibrary) {
  const iconv_t probe = iconv_open("UTF-32LE", "UTF-8");
  if (probe == reinterpret_cast<iconv_t>(-1)) GTEST_SKIP() << "the C library has no iconv here";
  iconv_close(probe);
  const unsigned char edges[] = {0x00, 0x41, 0x7F, 0x80, 0x8F, 0x90, 0x9F, 0xA0, 0xBF, 0xC0,
                                 0xC1, 0xC2, 0xDF, 0xE0, 0xE1, 0xEC, 0xED, 0xEE, 0xEF, 0xF0,
                                 0xF1, 0xF3, 0xF4, 0xF5, 0xFF};
  std::mt19937 rng(8);
  for (int round = 0; round < 20000; ++round) {
    std::string bytes;
    for (std::size_t i = rng() % 9; i > 0; --i)
      bytes += static_cast<char>(edges[rng() % std::size(edges)]);
    const char* from = bytes.data();
    ASSERT_EQ(text::reads_as_utf8(from, from + bytes.size(), false), iconv_reads_utf8(bytes))
        << testing::PrintToString(bytes);
    // Cut anywhere: UTF-8 so far where the rest may still come.
    if (!iconv_reads_utf8(bytes)) continue;
    for (std::size_t cut = 0; cut <= bytes.size(); ++cut)
      ASSERT_TRUE(text::reads_as_utf8(from, from + cut, true)) << cut;
  }
  // Code page 932 text is seldom UTF-8 for long: エラー begins with 83, which begins no
  // UTF-8 character; ﾂｱ (C2 B1) alone happens to be ±.
  const std::string sjis = "\x83\x47\x83\x89\x81\x5B";
  EXPECT_FALSE(text::reads_as_utf8(sjis.data(), sjis.data() + sjis.size(), true));
  const std::string katakana = "\xC2\xB1";
  EXPECT_TRUE(text::reads_as_utf8(katakana.data(), katakana.data() + 2, false));
}

TEST(EncodingGuess, TheFirstHighByteAtEveryPlaceWithEveryKernel) {
  for (const text::Kernel kind : kernels_here()) {
    for (std::size_t size = 0; size < 300; ++size) {
      const std::string ascii(size, '\x7F');
      ASSERT_EQ(text::find_high_byte(ascii.data(), ascii.data() + size, kind), nullptr) << size;
      for (std::size_t at = 0; at < size; ++at) {
        std::string bytes = ascii;
        bytes[at] = at % 2 ? '\x80' : '\xFF';
        if (at + 1 < size) bytes[size - 1] = '\x80';
        ASSERT_EQ(text::find_high_byte(bytes.data(), bytes.data() + size, kind), bytes.data() + at)
            << static_cast<int>(kind) << " " << size << " " << at;
      }
    }
  }
  const std::string text = "ok \xE3\x81\x82";
  EXPECT_EQ(text::find_high_byte(text.data(), text.data() + text.size()), text.data() + 3);
}

// A fault at every place of text of every sequence length, across the 64-byte blocks of the
// vector check: each kernel ends the valid prefix where the fault begins, and a sequence cut
// short at the end ends it at that sequence's first byte.
TEST(Utf8Check, EveryKernelEndsTheValidTextWhereTheFirstFaultBegins) {
  std::string whole;
  const char* const characters[] = {"a", "\xC2\xB1", "\xE3\x81\x82", "\xF0\x9F\x98\x80",
                                    "\xEF\xBF\xBD", "\xF4\x8F\xBF\xBF", "\xED\x9F\xBF", "\n"};
  // Characters of each length, then ASCII over whole blocks, then characters again.
  for (std::size_t i = 0; whole.size() < 150; ++i) whole += characters[i * 5 % 8];
  whole += std::string(140, 'x');
  for (std::size_t i = 0; whole.size() < 400; ++i) whole += characters[i * 3 % 8];
  const auto length_of = [](char first) -> std::size_t {
    const unsigned char b = static_cast<unsigned char>(first);
    return b < 0x80 ? 1 : b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : 2;
  };
  std::vector<std::size_t> starts;  // where each character of whole begins
  for (std::size_t at = 0; at < whole.size(); at += length_of(whole[at])) starts.push_back(at);
  const std::string faults[] = {"\x80",         "\xBF\xBF",         "\xC0\x80",
                                "\xC1\xBF",     "\xE0\x80\x80",     "\xED\xA0\x80",
                                "\xF0\x80\x80\x80", "\xF4\x90\x80\x80", "\xF5\x80\x80\x80",
                                "\xFF",         "\xC2" "a",         "\xE3\x81" "a",
                                "\xF0\x9F\x98" "a", "\xE3\xC2\xB1"};
  for (const text::Kernel kind : kernels_here()) {
    ASSERT_EQ(text::utf8_valid_end(whole.data(), whole.data() + whole.size(), kind),
              whole.data() + whole.size());
    for (const std::size_t at : starts) {
      for (const std::string& fault : faults) {
        const std::string bytes = whole.substr(0, at) + fault + whole.substr(at);
        ASSERT_EQ(text::utf8_valid_end(bytes.data(), bytes.data() + bytes.size(), kind),
                  bytes.data() + at)
            << static_cast<int>(kind) << " at " << at << " fault " << testing::PrintToString(fault);
      }
      // Cut short at the end: each byte of a sequence of two or more.
      const std::size_t length = length_of(whole[at]);
      for (std::size_t cut = 1; cut < length; ++cut)
        ASSERT_EQ(text::utf8_valid_end(whole.data(), whole.data() + at + cut, kind),
                  whole.data() + at)
            << static_cast<int>(kind) << " cut at " << at << "+" << cut;
    }
  }
}

// The vector check passes over valid text to within a block of its end, and never past the
// first fault: it is the plain check's skip, never its judge.
TEST(Utf8Check, TheVectorCheckPassesOverValidTextAndStopsBeforeAFault) {
  const std::string characters[] = {"ab", "\xC2\xB1", "\xE3\x81\x82", "\xF0\x9F\x98\x80"};
  for (const text::Kernel kind : kernels_here()) {
    const text::kernel::Kernels* kernels = text::kernel::kernels_of(kind);
    if (!kernels || !kernels->utf8_whole_prefix) continue;
    for (const std::string& character : characters) {
      std::string valid;
      while (valid.size() < 1000) valid += character;
      for (std::size_t size = 0; size <= valid.size(); size += 7) {
        const char* passed = kernels->utf8_whole_prefix(valid.data(), valid.data() + size);
        ASSERT_GE(passed + 64 + 3, valid.data() + size) << size;
        ASSERT_LE(passed, valid.data() + size) << size;
      }
      for (const std::string& fault : {std::string("\x80"), std::string("\xE3\x81") + "a",
                                       std::string("\xF0\x9F\x98") + "a", std::string("\xC0\x80")}) {
        for (std::size_t at = 0; at < 300; at += character.size()) {
          const std::string bytes = valid.substr(0, at) + fault + valid.substr(at);
          const char* passed = kernels->utf8_whole_prefix(bytes.data(), bytes.data() + bytes.size());
          ASSERT_LE(passed, bytes.data() + at) << at << " " << testing::PrintToString(fault);
          ASSERT_GE(passed + 64 + 3, bytes.data() + at) << at;
        }
      }
    }
  }
}

// The first line that may be EUC-JP, after lines of ASCII, code page 932 and UTF-8 of every
// length (so that each line's bytes and its line feed fall at every place of the 64-byte
// masks), and as the last line without a line feed: every kernel finds it where it begins.
TEST(EucJpLines, EveryKernelFindsTheFirstLineThatMayBeEucJp) {
  // Lines longer than 64 bytes hold their bytes above 0x7F in masks apart.
  const std::string dashes(130, '-');
  const std::string others[] = {"ascii only\n", "\x83\x47\x83\x89\x81\x5B x\n",
                                "\xE3\x82\xA8\xE3\x83\xA9\xE3\x83\xBC\n", "\xFF\xA4\xA2\n",
                                "\xA4\xA2\x90\n", "\xA4\xA2" + dashes + "\x90\n",
                                "\x90" + dashes + "\xA4\xA2\n"};
  const std::string euc_jp[] = {"\xA5\xA8\xA5\xE9\xA1\xBC x\n", "\x8E\xB1\n",
                                "\xE6\x8E\xA5\n",  // UTF-8 too: it may be EUC-JP
                                "\xA4\xA2" + dashes + "\xA4\xA2\n", dashes + "\xA4\xA2\n"};
  for (const text::Kernel kind : kernels_here()) {
    for (std::size_t pad = 0; pad < 70; ++pad) {
      std::string before;
      for (std::size_t i = 0; before.size() < 500; ++i)
        before += std::string(pad * (i + 1) % 71, '-') + others[i % std::size(others)];
      ASSERT_EQ(text::find_euc_jp_line(before.data(), before.data() + before.size(), kind),
                nullptr) << static_cast<int>(kind) << " " << pad;
      for (const std::string& line : euc_jp) {
        for (const bool feed_at_end : {true, false}) {
          const std::string last = feed_at_end ? line : line.substr(0, line.size() - 1);
          const std::string bytes = before + std::string(pad, '-') + last + others[1];
          const char* end = bytes.data() + (feed_at_end ? bytes.size() : before.size() + pad + last.size());
          ASSERT_EQ(text::find_euc_jp_line(bytes.data(), end, kind), bytes.data() + before.size())
              << static_cast<int>(kind) << " " << pad << " " << testing::PrintToString(line);
        }
      }
    }
  }
}

TEST(EncodingGuess, TheLegacyCodePageOfTheLocalesLanguage) {
  const struct {
    std::string_view locale;
    std::string_view codeset;
  } cases[] = {
      {"ja_JP.UTF-8", "CP932"}, {"ja_JP.utf8", "CP932"},  {"ja", "CP932"},
      {"ko_KR.UTF-8", "CP949"}, {"zh_CN.UTF-8", "CP936"}, {"zh_SG.UTF-8", "CP936"},
      {"zh_TW.UTF-8", "CP950"}, {"zh_HK.UTF-8", "CP950"}, {"zh_MO.UTF-8", "CP950"},
      {"C.UTF-8", ""},          {"en_US.UTF-8", ""},      {"jam_JM.UTF-8", ""},
      {"C", ""},                {"", ""},
  };
  for (const auto& c : cases)
    EXPECT_EQ(text::legacy_codeset_of_language(c.locale), c.codeset) << c.locale;
}

// The checksum of bytes read in parts is that of the bytes, however they are cut and whichever
// kernel adds them; a byte changed anywhere, or bytes moved, change it.
TEST(Checksum, DependsOnTheBytesAloneNotOnHowTheyAreCut) {
  std::mt19937 rng(64);
  std::string bytes(200, '\0');
  for (char& c : bytes) c = static_cast<char>(rng());
  auto sum_in_parts = [](const std::string& data, std::size_t first_cut, std::size_t second_cut,
                         text::Kernel kind = text::Kernel::portable) {
    text::Checksum sum;
    text::add_to_checksum(sum, data.data(), first_cut, kind);
    text::add_to_checksum(sum, data.data() + first_cut, second_cut - first_cut, kind);
    text::add_to_checksum(sum, data.data() + second_cut, data.size() - second_cut, kind);
    return text::checksum_value(sum);
  };
  const std::uint64_t whole = sum_in_parts(bytes, 0, 0);
  for (const text::Kernel kind : kernels_here())
    for (std::size_t a = 0; a <= bytes.size(); ++a)
      for (std::size_t b = a; b <= bytes.size(); b += 7)
        ASSERT_EQ(sum_in_parts(bytes, a, b, kind), whole) << static_cast<int>(kind) << " " << a << " " << b;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    std::string changed = bytes;
    changed[i] = static_cast<char>(changed[i] ^ 1);
    EXPECT_NE(sum_in_parts(changed, 0, 0), whole) << i;
  }
  EXPECT_NE(sum_in_parts(bytes.substr(1) + bytes[0], 0, 0), whole);
  EXPECT_NE(sum_in_parts(bytes + std::string(1, '\0'), 0, 0), whole);  // a zero byte more
}

}  // namespace
