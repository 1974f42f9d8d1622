// Every read strategy at every block size against the plain model: a table of cases placed
// on block and piece edges, and random files.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <random>
#include <span>
#include <string>
#include <vector>

#include "each_strategy.h"
#include "model.h"
#include "strategies.h"

namespace {

using strategies::Strategy;

using each_strategy::BlockGroup;
using each_strategy::ReadStrategies;

std::string test_name_of(const testing::TestParamInfo<std::size_t>& info) {
  std::string name;
  for (const char* c = strategies::all()[info.param].name; *c; ++c)
    if (std::isalnum(static_cast<unsigned char>(*c)))
      name += *c;
    else if (!name.empty() && name.back() != '_')
      name += '_';
  return name;
}

// The strategy tables of every file of the tests, once for each strategy.
INSTANTIATE_TEST_SUITE_P(EachStrategy, ReadStrategies,
                         testing::Range<std::size_t>(0, strategies::all().size()), test_name_of);


struct Case {
  const char* name;
  std::string file;
  std::string keyword;
};

// Lines of one, two and three pieces, keywords at the start, at the end and across the
// edges of pieces and blocks, CR LF split between reads, 0x1A, and UTF-16.
std::vector<Case> edge_cases(const BlockGroup& group) {
  const std::string a4095(4095, 'a');
  std::vector<Case> cases = {
      {"empty", "", "k"},
      {"one-byte", "k", "k"},
      {"piece-edges", a4095 + "k" + a4095 + "ak\n" + std::string(4094, 'b') + "kk\nk", "k"},
      {"spanning-pieces", std::string(4094, 'a') + "key" + std::string(9000, 'a') + "\n", "key"},
      {"three-pieces", std::string(12285, 'x') + "\nxx\n", "x"},
      {"empty-keyword", "1\n2\n\n" + a4095 + "\n3", ""},
      {"crlf", "a k\r\nb\r\r\nk\rk\r\n\r\n", "k\r"},
      {"cr-at-end", "k\r", "k"},
      {"sub-byte", "k 1\n\x1Ak 2\n", "k"},
      {"zero-byte", std::string("k\0k\nab\0\n", 8), "k"},
      {"utf16",
       "\xFF\xFE" + model::utf16_bytes(u"a k\r\n\uFEFFk\n\u4E0Ak\n" + std::u16string(5000, u'k')),
       "k"},
      {"utf16-empty-keyword",
       "\xFF\xFE" + model::utf16_bytes(u"a\n\n") + std::string(2, '\0') + "x", ""},
  };
  // CR LF lines whose text, read with the pair as LF, just fills a piece, just overflows it,
  // or fills two, so that the CR that goes falls on a piece's edge (and, at small blocks, on
  // a block's edge).
  const auto body = [](std::size_t n) { return "k" + std::string(n - 2, 'a') + "k"; };
  const std::string crlf_edges = body(4094) + "\r\n" + body(4095) + "\r\n" + body(4093) + "\r\n" +
                                 body(8189) + "\r\n" + body(8190) + "\r\nk\r\n";
  cases.push_back({"crlf-at-piece-edges", crlf_edges, "k"});
  // Lines of any length: a line feed ends a line, a zero byte is text like any other.
  const std::string zeros(std::string(300, '\0') + "boot k\n");
  cases.push_back({"line-across-byte-4095",
                   "first line\n" + std::string(4090, 'x') + "ERROR" + std::string(100, 'y') +
                       "\nlast ERROR\n" + std::string("ab\0cd ERROR\nnext\n", 17),
                   "ERROR"});
  cases.push_back({"zero-run-then-line", "a\n" + zeros + std::string(5000, '\0') + "k\n", "k"});
  const std::size_t long_line = group.long_line;
  cases.push_back({"long-lines", std::string(long_line, 'a') + "k\n" + "k" +
                                     std::string(long_line, 'b') + "\n" +
                                     std::string(2 * long_line, 'c') + "\nk\n" +
                                     std::string(9000, 'd'),
                   "k"});
  cases.push_back({"keyword-longer-than-a-piece",
                   std::string(3000, 'z') + std::string(5000, 'q') + "\n" + std::string(4999, 'q') +
                       "\n" + std::string(5000, 'q'),
                   std::string(5000, 'q')});
  // U+FEFF begins a line's second piece: it is text there; only at a line's start is it
  // dropped.
  cases.push_back({"utf16-mark-inside-long-line",
                   "\xFF\xFE" + model::utf16_bytes(u"\uFEFFk" + std::u16string(2045, u'a') +
                                                   u"\uFEFFk\n" + std::u16string(5000, u'k') +
                                                   u"\uFEFF\n\uFEFF"),
                   "k"});
  cases.push_back({"crlf-at-piece-edges-every-line", crlf_edges, ""});
  // The keyword at every offset around the edges of the smaller blocks.
  std::string sweep;
  for (std::size_t i = 0; sweep.size() < group.stretch; ++i)
    sweep += std::string(i % 13, '-') + "key" + std::string(i % 5, '-') + (i % 3 ? "\n" : "\r\n");
  cases.push_back({"sweep", sweep, "key"});
  cases.push_back({"sweep-utf16",
                   "\xFF\xFE" + model::utf16_bytes(std::u16string(sweep.begin(), sweep.end())),
                   "key"});
  // Keywords that hold a line feed: a line holds one only whole, its line feed last, so one
  // with a line feed before its end is in no line. In UTF-16 also across a U+FEFF that begins
  // the next line, which is no text of it.
  std::string feeds;
  std::u16string wide_feeds;
  for (std::size_t i = 0; feeds.size() < 60000; ++i) {
    // Now and then a line of several pieces, whose end comes in a run after its start.
    const std::size_t x = i % 5 == 4 ? 4090 + i % 11 : i % 7;
    feeds += std::string(x, 'x') + " a\n\nb yy\n";
    wide_feeds += std::u16string(x / 2, u'x') + u" a\n\uFEFFb\n\nyy\n";
  }
  for (const char* keyword : {"a\n\n", "a\n", "\n\n", "\nb", "a\n\nb"})
    cases.push_back({"keyword-with-line-feeds", feeds, keyword});
  const std::string wide_file = "\xFF\xFE" + model::utf16_bytes(wide_feeds);
  for (const char* keyword : {"a\n\xEF\xBB\xBF",
                              "a\n\xEF\xBB\xBF"
                              "b",
                              "a\n", "b\n\n"})
    cases.push_back({"utf16-keyword-with-line-feeds", wide_file, keyword});
  // UTF-16 that ends in half a unit: the byte is written as stored, with the last line or as a
  // line of its own, and matches no keyword.
  const std::string half = "=";
  for (const char* keyword : {"=", "b", "", "\n"}) {
    cases.push_back({"utf16-half-unit", "\xFF\xFE" + model::utf16_bytes(u"a\nb") + half, keyword});
    cases.push_back(
        {"utf16-half-unit-alone", "\xFF\xFE" + model::utf16_bytes(u"a\n") + half, keyword});
    cases.push_back({"utf16-half-unit-long-line",
                     "\xFF\xFE" + model::utf16_bytes(u"a\n" + std::u16string(5000, u'b')) + half,
                     keyword});
    cases.push_back({"utf16-only-half-unit", "\xFF\xFE" + half, keyword});
  }
  return cases;
}

// The model's answer for a case is the same at every block size: it is asked once per case.
TEST_P(ReadStrategies, EdgeCasesAgreeWithTheModel) {
  const Strategy& strategy = this->strategy();
  for (const BlockGroup& group : each_strategy::block_groups()) {
    for (const Case& c : edge_cases(group)) {
      for (const std::string num : {"", "0", "2", "-1"}) {
        const model::Answer want = strategies::model_linesift(c.file, c.keyword, num, strategy);
        for (const std::size_t block : group.blocks) {
          const model::Answer got =
              strategies::run_linesift(c.file, c.keyword, num, strategy, block);
          ASSERT_EQ(got.out, want.out)
              << strategy.name << " " << block << " " << c.name << " " << num;
          ASSERT_EQ(got.status, want.status) << strategy.name << " " << block << " " << c.name;
        }
      }
    }
  }
}

// Mostly short lines, now and then one of thousands of bytes, over a few blocks.
std::string random_file(std::mt19937& rng, std::size_t size, bool wide) {
  const char alphabet[] = {'a', 'b', 'k', '\n', '\r', '\0', '\x1A', '\x83'};
  std::string file = wide ? "\xFF\xFE" : "";
  while (file.size() < size) {
    const std::size_t len = rng() % 50 == 0 ? rng() % 9000 : rng() % 40;
    for (std::size_t i = 0; i < len; ++i) {
      file += alphabet[rng() % std::size(alphabet)];
      if (wide) file += rng() % 4 ? '\0' : alphabet[rng() % std::size(alphabet)];
    }
    file += wide ? std::string("\n\0", 2) : "\n";
  }
  if (rng() % 2) file.resize(file.size() - rng() % 30);
  return file;
}

TEST_P(ReadStrategies, RandomFilesAgreeWithTheModel) {
  const Strategy& strategy = this->strategy();
  std::mt19937 rng(2026);
  for (std::size_t s = 0; s <= GetParam(); ++s) {
    for (const std::size_t block : strategies::block_sizes()) {
      for (int round = 0; round < 3; ++round) {
        const bool wide = round == 2;
        const std::string file = random_file(rng, std::max<std::size_t>(30000, 3 * block), wide);
        if (!mine(s)) continue;
        for (const char* keyword : {"ab", "k", "k\r\n", "", "k\n\n", "\nk"}) {
          for (const std::string num : {"", "0", "5"}) {
            const model::Answer want = strategies::model_linesift(file, keyword, num, strategy);
            const model::Answer got =
                strategies::run_linesift(file, keyword, num, strategy, block);
            ASSERT_TRUE(got.out == want.out)
                << strategy.name << " " << block << " round " << round << " keyword '" << keyword
                << "' " << num << ": " << got.out.size() << " vs " << want.out.size();
            ASSERT_EQ(got.status, want.status) << strategy.name << " " << block;
          }
        }
      }
    }
  }
}

// Byte text under code page 932, where a keyword counts only where it begins a character of
// its piece: カ is 83 4A (a 'J' second), ソ 83 5C and 表 95 5C (a '\\' second); 95 is also a
// second byte. Runs of possible lead bytes before a hit are cut by piece and block edges.
std::vector<Case> double_byte_cases(const BlockGroup& group) {
  const std::string a4094(4094, 'a');
  std::vector<Case> cases = {
      {"katakana", "09:02 \x83\x4A\x83\x5E\x83\x8D\x83\x4F OK\nJ\n", "J"},
      {"backslash", "\x83\x5C\n\x95\x5C\nC:\\log\n", "\\"},
      {"across-characters", "\x83\x4A\x83\x5E\n\x4A\x83\x5E\n", "\x4A\x83"},
      {"true-after-false", "\x83\x4A J\n\x83\x4A\n", "J"},
      {"piece-starts-in-run", a4094 + "\x95\\x\n" + a4094 + "\x95\x95\\\n", "\\"},
      {"long-run-odd", std::string(9001, '\x95') + "\\\n", "\\"},
      {"long-run-even", std::string(9000, '\x95') + "\\\n", "\\"},
  };
  std::string sweep;
  for (std::size_t i = 0; sweep.size() < group.stretch; ++i)
    sweep += std::string(i % 11, '-') + std::string(i % 7, '\x95') + "J" + (i % 3 ? "\n" : "\r\n");
  cases.push_back({"sweep", sweep, "J"});
  return cases;
}

std::string random_double_byte_file(std::mt19937& rng, std::size_t size) {
  const char alphabet[] = {'\x83', '\x95', 'J', '\\', 'a', '\n', '\r', '\0'};
  std::string file;
  while (file.size() < size) {
    const std::size_t len = rng() % 50 == 0 ? rng() % 9000 : rng() % 40;
    for (std::size_t i = 0; i < len; ++i) file += alphabet[rng() % std::size(alphabet)];
    file += '\n';
  }
  return file;
}

TEST_P(ReadStrategies, DoubleByteTextAgreesWithTheModel) {
  const Strategy& strategy = this->strategy();
  const text::CharRule cp932 = text::rule_of_code_page(932);
  for (const BlockGroup& group : each_strategy::block_groups()) {
    for (const Case& c : double_byte_cases(group)) {
      for (const std::string num : {"", "0", "2"}) {
        const model::Answer want =
            strategies::model_linesift(c.file, c.keyword, num, strategy, cp932);
        for (const std::size_t block : group.blocks) {
          const model::Answer got =
              strategies::run_linesift(c.file, c.keyword, num, strategy, block, cp932);
          ASSERT_EQ(got.out, want.out)
              << strategy.name << " " << block << " " << c.name << " " << num;
          ASSERT_EQ(got.status, want.status) << strategy.name << " " << block << " " << c.name;
        }
      }
    }
  }
  std::mt19937 rng(31);
  for (std::size_t s = 0; s <= GetParam(); ++s) {
    for (const std::size_t block : strategies::block_sizes()) {
      const std::string file =
          random_double_byte_file(rng, std::max<std::size_t>(30000, 3 * block));
      if (!mine(s)) continue;
      for (const char* keyword : {"J", "\\", "J\x83", "\x95\\", ""}) {
        for (const std::string num : {"", "0", "5"}) {
          const model::Answer want =
              strategies::model_linesift(file, keyword, num, strategy, cp932);
          const model::Answer got =
              strategies::run_linesift(file, keyword, num, strategy, block, cp932);
          ASSERT_TRUE(got.out == want.out)
              << strategy.name << " " << block << " keyword '" << keyword << "' " << num << ": "
              << got.out.size() << " vs " << want.out.size();
          ASSERT_EQ(got.status, want.status) << strategy.name << " " << block;
        }
      }
    }
  }
}

// Encodings with characters of three and four bytes: a keyword counts only where it begins a
// character, however far back the character before it began, across pieces and blocks.
struct MultibyteSet {
  const char* name;
  text::CharRule rule;
  std::vector<Case> cases;
  std::vector<std::string> characters;  // random files are made of these
  std::vector<std::string> keywords;
};

std::vector<MultibyteSet> multibyte_sets() {
  // GB18030: 82 30 inside 81 30 82 30, and the start of 82 30 81 30. EUC-JP: B0 A1 inside
  // 8F B0 A1, and a character of its own after it. Lines cross piece edges at each offset.
  std::vector<Case> gb18030 = {
      {"four-byte", "first\n\x81\x30\x82\x30\x81\x30\x83\x30 x\n\x82\x30\x81\x30 y\n",
       "\x82\x30\x81\x30"},
  };
  std::vector<Case> euc_jp = {
      {"three-byte", "first line\n\x8F\xB0\xA1" "ERROR x\nERROR again\n", "ERROR"},
  };
  std::string gb_sweep, euc_sweep;
  for (std::size_t n = 4086; n < 4100; ++n) {
    gb_sweep += std::string(n, 'a') + "\x81\x30\x82\x30\xB0\xA1\n";
    gb_sweep += std::string(n, 'a') + "\xB0\xA1\x82\x30\x81\x30\n";
    euc_sweep += std::string(n, 'a') + "\x8F\xB0\xA1 x\n";
    euc_sweep += std::string(n, 'a') + "\x8F\xB0\xA1\xB0\xA1\n";
  }
  gb18030.push_back({"sweep", gb_sweep, "\x82\x30"});
  euc_jp.push_back({"sweep", euc_sweep, "\xB0\xA1"});
  const std::string zero(1, '\0');
  return {
      {"gb18030", text::rule_of_codeset("GB18030"), gb18030,
       {"\x81\x30\x82\x30", "\x82\x30\x81\x30", "\xB0\xA1", "\x81\x40", "0", "J", "a", "\n", "\r",
        zero},
       {"J", "\x30\x81", "\x82\x30", "0", "\xA1\x82", ""}},
      {"euc-jp", text::rule_of_codeset("EUC-JP"), euc_jp,
       {"\x8F\xB0\xA1", "\xB0\xA1", "\x8E\xB1", "\xA1\xB0", "E", "a", "\n", "\r", zero},
       {"E", "\xB0\xA1", "\xA1\xB0", "\xA1" "E", ""}},
  };
}

std::string random_multibyte_file(std::mt19937& rng, std::size_t size,
                                  const std::vector<std::string>& characters) {
  std::string file;
  while (file.size() < size) {
    const std::size_t len = rng() % 50 == 0 ? rng() % 5000 : rng() % 30;
    for (std::size_t i = 0; i < len; ++i) file += characters[rng() % characters.size()];
    file += '\n';
  }
  return file;
}

// linesift and hitjump's line search on a case of a multibyte set at each of the block sizes
// blocks, against the model, which is asked once.
void expect_multibyte_agrees(const MultibyteSet& set, const Case& c, const Strategy& strategy,
                             std::span<const std::size_t> blocks) {
  for (const std::string num : {"", "0", "2"}) {
    const model::Answer want = strategies::model_linesift(c.file, c.keyword, num, strategy, set.rule);
    for (const std::size_t block : blocks) {
      const model::Answer got =
          strategies::run_linesift(c.file, c.keyword, num, strategy, block, set.rule);
      ASSERT_TRUE(got.out == want.out) << set.name << " " << strategy.name << " " << block << " "
                                       << c.name << " '" << c.keyword << "' " << num;
      ASSERT_EQ(got.status, want.status) << set.name << " " << strategy.name << " " << block;
    }
  }
  const std::int64_t want = strategies::model_find_line(c.file, c.keyword, set.rule, strategy);
  for (const std::size_t block : blocks)
    ASSERT_EQ(strategies::run_find_line(c.file, c.keyword, set.rule, strategy, block), want)
        << set.name << " " << strategy.name << " " << block << " " << c.name << " '" << c.keyword
        << "'";
}

TEST_P(ReadStrategies, MultibyteTextAgreesWithTheModel) {
  const Strategy& strategy = this->strategy();
  std::mt19937 rng(18030);
  for (const MultibyteSet& set : multibyte_sets()) {
    for (const Case& c : set.cases)
      ASSERT_NO_FATAL_FAILURE(expect_multibyte_agrees(set, c, strategy, strategies::block_sizes()));
    for (std::size_t s = 0; s < strategies::all().size(); ++s) {
      for (const std::size_t block : strategies::block_sizes()) {
        const std::string file = random_multibyte_file(
            rng, std::max<std::size_t>(30000, 3 * block), set.characters);
        if (!mine(s)) continue;
        for (const std::string& keyword : set.keywords)
          ASSERT_NO_FATAL_FAILURE(
              expect_multibyte_agrees(set, {"random", file, keyword}, strategy, {&block, 1}));
      }
    }
  }
}

TEST_P(ReadStrategies, HitjumpLineAgreesWithTheModel) {
  const Strategy& strategy = this->strategy();
  const text::CharRule cp932 = text::rule_of_code_page(932);
  const std::string a1023(1023, 'a');
  // A run of lead bytes before a hit, deep in a line: whether the hit begins a character
  // depends on the parity of the run alone.
  const std::string leads(2999, '\x83');
  const std::vector<Case> cases = {
      {"long-line", a1023 + "k\n", "k"},
      {"after-a-long-line", std::string(5000, 'a') + "\nk", "k"},
      {"spanning", std::string(1022, 'a') + "key\nkey", "key"},
      {"spanning-long", std::string(9000, 'a') + "key" + std::string(9000, 'a') + "\n", "key"},
      {"trail-byte", "\x83k\nk\n", "k"},
      {"trail-byte-deep", "x" + leads + "k\n" + leads + "\x83k\n", "k"},
      {"crlf", "a\r\nb\r\r\nk\r\n", "\rk"},
      {"none", "a\nb\n", "k"},
      {"across-lines", "ab\nab\n", "b\na"},
      {"ends-in-line-feed", "k\rk\nk\n", "k\n"},
      {"zero-byte-long", std::string(3000, 'a') + '\0' + "key\n" + std::string(3000, 'b') + "key",
       "key"},
      {"empty-keyword", "\n\na", ""},
      {"empty-keyword-zero-bytes", std::string("\0a\n\0\nb", 7), ""},
      {"utf16",
       "\xFF\xFE" + model::utf16_bytes(u"a\n" + std::u16string(3000, u'a') + u"\nb k\n"), "k"},
      {"utf16-mark", "\xFF\xFE" + model::utf16_bytes(u"\uFEFFk\n\uFEFF\uFEFFk\n"),
       "\xEF\xBB\xBFk"},
      {"utf16-zero-unit",
       "\xFF\xFE" + model::utf16_bytes(std::u16string(u"ab\0k\n\u4E0Bk\n", 8)), "k"},
      {"utf16-unit-bounds", "\xFF\xFE" + model::utf16_bytes(u"\u6B00\u6B00\n\u006Bx"), "k"},
      {"utf16-spanning", "\xFF\xFE" + model::utf16_bytes(std::u16string(5000, u'a') + u"key\n"),
       "key"},
      {"utf16-empty-keyword",
       "\xFF\xFE" + model::utf16_bytes(std::u16string(u"\0\n\uFEFF\0\n\uFEFF\n", 7)), ""},
      {"utf16-odd-end", "\xFF\xFE" + model::utf16_bytes(u"a\nb") + "k", "k"},
  };
  for (const Case& c : cases) {
    const std::int64_t want = strategies::model_find_line(c.file, c.keyword, cp932, strategy);
    for (const std::size_t block : strategies::block_sizes())
      ASSERT_EQ(strategies::run_find_line(c.file, c.keyword, cp932, strategy, block), want)
          << strategy.name << " " << block << " " << c.name;
  }
  std::mt19937 rng(932);
  for (std::size_t s = 0; s < strategies::all().size(); ++s) {
    for (const std::size_t block : strategies::block_sizes()) {
      for (const bool wide : {false, true}) {
        const std::string file = random_file(rng, std::max<std::size_t>(30000, 3 * block), wide);
        if (!mine(s)) continue;
        for (const char* keyword : {"kk", "ab\x83", "k\x1A", "\x83k", "b\n", ""}) {
          const std::int64_t want = strategies::model_find_line(file, keyword, cp932, strategy);
          ASSERT_EQ(strategies::run_find_line(file, keyword, cp932, strategy, block), want)
              << strategy.name << " " << block << " '" << keyword << "' wide " << wide;
        }
      }
    }
  }
}

// A file that grows while it is read, the block after its end read before the block that holds
// it: what is written is the grown file's answer, every line whole, never the end of the data
// as the later block found it.
TEST_P(ReadStrategies, AFileThatGrowsWhileItIsReadIsReadToItsNewEnd) {
  const Strategy& strategy = this->strategy();
  const text::CharRule cp932 = text::rule_of_code_page(932);
  const std::string appended = "APPENDED-LINE-" + std::string(37, 'x') + "\n";  // 52 bytes
  for (const std::size_t block : strategies::block_sizes()) {
    // linesift reads ahead after the first two bytes: the file ends 10 bytes before its
    // fifth block.
    const std::size_t size = block >= 64 ? 2 + 5 * block - 10 : 301;
    std::string before;
    for (int i = 0; before.size() + 20 < size; ++i) before += "line " + std::to_string(i) + "\n";
    before += std::string(size - before.size() - 1, '-') + "\n";
    const strategies::Growth growth{before, appended};
    const std::string grown = before + appended;
    for (const char* keyword : {"", "APPENDED", "line 1"}) {
      for (const std::string num : {"", "0", "1"}) {
        const model::Answer want = strategies::model_linesift(grown, keyword, num, strategy);
        const model::Answer got =
            strategies::run_linesift(growth, keyword, num, strategy, block);
        ASSERT_TRUE(got.out == want.out)
            << strategy.name << " " << block << " '" << keyword << "' " << num << ": ends in '"
            << got.out.substr(got.out.size() - std::min<std::size_t>(got.out.size(), 20)) << "'";
        ASSERT_EQ(got.status, want.status) << strategy.name << " " << block;
      }
    }
    const std::int64_t want = strategies::model_find_line(grown, "APPENDED", cp932, strategy);
    ASSERT_EQ(strategies::run_find_line(growth, "APPENDED", cp932, strategy, block), want)
        << strategy.name << " " << block;
  }
}

// A selected line longer than a piece has its start read again from the file to be written.
// Where it cannot be read again, linesift ends with the lines selected before it, the reason
// and status 4.
TEST_P(ReadStrategies, ALongLineThatCannotBeReadAgainEndsWithTheReason) {
  const Strategy& strategy = this->strategy();
  bool read_again = false;
  for (const each_strategy::BlockGroup& group : each_strategy::block_groups()) {
    const std::string file =
        "first KEY\n" + std::string(group.long_line, 'a') + " KEY\nlast KEY\n";
    for (const std::string num : {"", "2", "0"}) {
      const model::Answer want = strategies::model_linesift(file, "KEY", num, strategy);
      for (const std::size_t block : group.blocks)
        for (const bool cut_short : {false, true})
          ASSERT_NO_FATAL_FAILURE(each_strategy::expect_answer_or_reason(
              {file, cut_short}, "KEY", num, strategy, block, {}, want, read_again));
    }
  }
  ASSERT_TRUE(strategy.pipe || read_again) << strategy.name;
}

// A file rewritten in place (the same length, other bytes) while a line of several pieces is
// read: where its start is read again it is not what was read before, and linesift ends as
// for a file that became shorter, with the lines selected before it and status 4, never
// writing bytes that were never that line. Where the line is held whole (a pipe, a block
// larger than it), or the same bytes are read again, the answer is the file's as read.
TEST(ReadStrategies, ALineRewrittenWhileItIsReadIsNeverWritten) {
  const std::string changed = ": the file changed while it was read\n";
  for (const bool wide : {false, true}) {
    const std::u16string long_text = std::u16string(9000, u'a') + u" KEY\n";
    const std::u16string lines = u"first KEY\n" + long_text + u"last KEY\n";
    std::u16string other_lines = lines;
    std::replace(other_lines.begin(), other_lines.end(), u'a', u'b');
    auto bytes = [wide](const std::u16string& units) {
      return wide ? "\xFF\xFE" + model::utf16_bytes(units)
                  : std::string(units.begin(), units.end());
    };
    const std::string before = bytes(lines);
    const std::string first = bytes(u"first KEY\n");
    for (const Strategy& strategy : strategies::all()) {
      for (const std::size_t block : strategies::block_sizes()) {
        for (const std::string num : {"", "2", "0"}) {
          const std::string where = std::string(strategy.name) + " " + std::to_string(block) +
                                    " '" + num + "'" + (wide ? " UTF-16" : "");
          const model::Answer want = strategies::model_linesift(before, "KEY", num, strategy);
          const model::Answer same = strategies::run_linesift(strategies::Rewrite{before, before},
                                                              "KEY", num, strategy, block);
          ASSERT_TRUE(same.out == want.out) << where;
          const model::Answer got = strategies::run_linesift(
              strategies::Rewrite{before, bytes(other_lines)}, "KEY", num, strategy, block);
          // Held (a pipe, or a block that holds the whole line), or no match and passed over.
          const bool read_again = !strategy.pipe && num != "0" && block < long_text.size();
          if (!read_again && got.status != 4) {
            ASSERT_TRUE(got.out == want.out) << where;
            ASSERT_EQ(got.status, want.status) << where;
            continue;
          }
          // Before the message: the first line where it is selected, FF FE in any case.
          std::string selected = num.empty() ? first : bytes(u"");
          if (strategy.text_stream) selected = strategies::written_to_text_stream(before, selected);
          ASSERT_TRUE(got.out.starts_with(selected + "linesift: cannot read "))
              << where << ": " << got.out.substr(0, 60);
          ASSERT_TRUE(got.out.ends_with(changed)) << where << ": " << got.out.substr(0, 40);
          ASSERT_EQ(got.out.find('b'), std::string::npos) << where;
          ASSERT_EQ(got.status, 4) << where;
        }
      }
    }
  }
}

}  // namespace
