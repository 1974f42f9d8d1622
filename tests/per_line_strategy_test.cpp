// Byte text whose lines are each read in their own encoding (a UTF-8 locale of Japanese): UTF-8,
// code page 932 and EUC-JP lines, cut characters, lines across blocks and pieces, through every
// read strategy at every block size, against the plain model.
#include <gtest/gtest.h>

#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "each_strategy.h"
#include "model.h"
#include "os/os.h"
#include "strategies.h"
#include "text/char_rule.h"

namespace {

using each_strategy::BlockGroup;
using each_strategy::ReadStrategies;
using strategies::Strategy;

struct MixedCase {
  const char* name;
  std::string file;
};

// Lines in UTF-8, in code page 932 and in EUC-JP.
struct JapaneseLines {
  std::string utf8, cp932, euc_jp;
};

std::string converted(const std::string& utf8, const char* codeset) {
  std::string out;
  if (os::convert_from_locale(utf8, codeset, out) != os::Conversion::exact) std::abort();
  return out;
}

JapaneseLines lines_of(const std::string& utf8) {
  return {utf8, converted(utf8, "CP932"), converted(utf8, "EUC-JP")};
}

std::vector<MixedCase> mixed_cases(const BlockGroup& group) {
  // エラー 83 47 83 89 81 5B in code page 932; ウ 83 45 (an 'E' second); ｱ B1. In EUC-JP
  // 異常 is B0 DB BE EF: read as code page 932 its EF leads a character that the line feed
  // cuts, so the line is EUC-JP alone; the other EUC-JP lines are also code page 932 text.
  const JapaneseLines error = lines_of("09:01 エラー E 異常\n");
  const JapaneseLines u = lines_of("09:02 ウ x\n");
  const JapaneseLines kana = lines_of("09:03 ｱ ERROR ー\n");
  const JapaneseLines hira = lines_of("09:04 です エラー\n");  // valid in both legacy ones
  const std::string cut = "09:05 エラー \xE6\x8E\n";          // 接 cut short: no UTF-8
  const std::string long_ascii = std::string(9000, 'E') + "x";
  std::string ascii;
  for (std::size_t i = 0; ascii.size() < group.stretch; ++i) ascii += std::string(i % 17, '-') + "E x\n";
  const std::string all_utf8 = error.utf8 + u.utf8 + kana.utf8 + hira.utf8;
  const std::string all_cp932 = error.cp932 + u.cp932 + kana.cp932 + hira.cp932;
  const std::string all_euc = error.euc_jp + u.euc_jp + kana.euc_jp + hira.euc_jp;
  return {
      {"utf-8", all_utf8},
      {"code-page", all_cp932},
      {"euc-jp", all_euc},
      {"mixed", all_utf8 + all_cp932 + cut + all_euc + all_utf8 + all_cp932},
      {"cut-characters", all_utf8 + cut + all_utf8 + cut},
      // A line valid in both legacy encodings goes with the last line that was not.
      {"both-after-each", hira.euc_jp + kana.euc_jp + hira.euc_jp + kana.cp932 + hira.euc_jp},
      {"after-ascii-blocks", ascii + all_cp932 + ascii + all_utf8 + ascii + all_euc},
      {"in-long-lines", ascii + long_ascii + all_cp932 + long_ascii + cut + long_ascii +
                            all_utf8 + long_ascii + kana.euc_jp + long_ascii + "\n" + hira.euc_jp},
      {"long-line-of-each", long_ascii + error.utf8 + long_ascii + error.cp932 + long_ascii +
                                error.euc_jp + u.euc_jp + long_ascii + "x " + hira.euc_jp},
      {"no-line-feed-at-end", all_cp932 + error.utf8 + "09:09 \x83\x47\x83\x89\x81\x5B"},
      // A line longer than a piece whose first byte leads a character: the 'E' after it is
      // no match in code page 932; the one of the last line is.
      {"long-line-after-a-lead-byte",
       "\x83\x45" + std::string(9000, 'a') + "\n" + u.cp932 + "E\n"},
      // Runs after an EUC-JP line, a line longer than a piece valid in both legacy encodings:
      // A4 E0 is む in EUC-JP, and in code page 932 ､ and a lead byte whose second is the 'E'.
      {"long-line-of-both-after-ascii-blocks",
       error.euc_jp + ascii + "09:06 " + std::string(9000, 'a') + "\xA4\xE0" + "E\n" + kana.cp932 +
           ascii + "09:07 \xA4\xE0" + "E\n"},
  };
}

// Random lines of UTF-8, code page 932 and EUC-JP pieces, some long, some cut.
std::string random_mixed_file(std::mt19937& rng, std::size_t size) {
  const std::vector<std::string> pieces = {
      "E", " ", "a", "\r", "ー", "エラー", "\xE6\x8E", "\x83\x47\x83\x89\x81\x5B", "\x81\x5B",
      "\xB1", "\x8E\xB1", "\xA5\xA8\xA5\xE9\xA1\xBC", "\xA4\xC7\xA4\xB9", "\x83\x45", "\xFD"};
  std::string file;
  while (file.size() < size) {
    const std::size_t len = rng() % 60 == 0 ? rng() % 3000 : rng() % 12;
    for (std::size_t i = 0; i < len; ++i) file += pieces[rng() % pieces.size()];
    file += '\n';
  }
  return file;
}

// The model's answers for a file and keyword, the same at every block size: asked once.
struct Expected {
  model::Answer lines[3];  // for num "", "0" and "2"
  std::int64_t line;
};

const std::string nums[] = {"", "0", "2"};

Expected expected_of(const std::string& file, const std::string& typed, const Strategy& strategy,
                     std::size_t readings) {
  Expected want;
  for (std::size_t i = 0; i < 3; ++i)
    want.lines[i] = strategies::model_linesift_japanese(file, typed, nums[i], strategy, readings);
  want.line = strategies::model_find_line_japanese(file, typed, strategy, readings);
  return want;
}

// readings: 3 for UTF-8, code page 932 and EUC-JP; 2 for UTF-8 and code page 932, where a
// keyword of the same bytes in both looks at a line's reading only at its matches.
void expect_agreement(const std::string& file, const std::string& typed, const Strategy& strategy,
                      std::size_t block, const char* name, std::size_t readings,
                      const Expected& want) {
  const os::FileEncoding& encoding =
      readings == 3 ? strategies::japanese_lines : strategies::cp932_lines;
  for (std::size_t i = 0; i < 3; ++i) {
    const model::Answer got =
        strategies::run_linesift(file, typed, nums[i], strategy, block, {}, encoding);
    ASSERT_TRUE(got.out == want.lines[i].out) << strategy.name << " " << block << " " << name
                                              << " '" << typed << "' " << nums[i] << " " << readings;
    ASSERT_EQ(got.status, want.lines[i].status) << strategy.name << " " << block << " " << name;
  }
  ASSERT_EQ(strategies::run_find_line(file, typed, {}, strategy, block, encoding), want.line)
      << strategy.name << " " << block << " " << name << " '" << typed << "' " << readings;
}

TEST_P(ReadStrategies, LinesInTheirOwnEncodingsAgreeWithTheModel) {
  const Strategy& strategy = this->strategy();
  std::string probe;
  if (os::convert_from_locale("a", "CP932", probe) != os::Conversion::exact ||
      os::convert_from_locale("a", "EUC-JP", probe) != os::Conversion::exact)
    GTEST_SKIP() << "the C library converts to no code page 932 or EUC-JP here";
  const std::vector<std::string> keywords = {
      "エラー", "E", "ー", "ｱ", "", "\xF0\x9F\x98\x80" /* 😀: in no legacy encoding */,
      "\x83\x47" /* エ in code page 932 bytes, as a script types it */, "です\n"};
  for (const BlockGroup& group : each_strategy::block_groups()) {
    for (const MixedCase& c : mixed_cases(group)) {
      for (const std::string& keyword : keywords) {
        for (const std::size_t readings : {3, 2}) {
          const Expected want = expected_of(c.file, keyword, strategy, readings);
          for (const std::size_t block : group.blocks)
            ASSERT_NO_FATAL_FAILURE(
                expect_agreement(c.file, keyword, strategy, block, c.name, readings, want));
        }
      }
    }
  }
  std::mt19937 rng(932);
  for (std::size_t s = 0; s < strategies::all().size(); ++s) {
    for (const std::size_t block : strategies::block_sizes()) {
      const MixedCase random = {"random",
                                random_mixed_file(rng, std::max<std::size_t>(20000, 3 * block))};
      if (!mine(s)) continue;
      for (const std::string& keyword : keywords)
        for (const std::size_t readings : {3, 2})
          ASSERT_NO_FATAL_FAILURE(expect_agreement(random.file, keyword, strategy, block,
                                                   random.name, readings,
                                                   expected_of(random.file, keyword, strategy, readings)));
    }
  }
}

// The legacy reading of a line valid in both legacy encodings, after runs of lines that no
// match needed, is found by reading those lines again from the file. Where they cannot be read
// again, linesift ends with the lines selected before that line, the reason and status 4, and
// never writes a line in a reading it did not find.
TEST_P(ReadStrategies, LinesThatCannotBeReadAgainEndWithTheReason) {
  const Strategy& strategy = this->strategy();
  std::string probe;
  if (os::convert_from_locale("a", "EUC-JP", probe) != os::Conversion::exact)
    GTEST_SKIP() << "the C library converts to no EUC-JP here";
  bool read_again = false;
  for (const BlockGroup& group : each_strategy::block_groups()) {
    std::string ascii;
    for (std::size_t i = 0; ascii.size() < group.stretch; ++i)
      ascii += std::string(i % 17, '-') + "E x\n";
    // 異常 in EUC-JP decides the reading of the lines after it, which hold A4 E0: む in EUC-JP,
    // in code page 932 (where a file is read before any line decides) ､ and a lead byte whose
    // second is the 'E'.
    const std::string decided = "09:01 E \xB0\xDB\xBE\xEF\n" + ascii;
    const std::string last = "09:07 \xA4\xE0" "E\n";
    const std::string long_line = "09:06 " + std::string(group.long_line, 'a') + "\xA4\xE0" "E\n";
    for (const std::string& file : {decided + last, decided + long_line + ascii + last}) {
      for (const std::string& num : nums) {
        const model::Answer want = strategies::model_linesift_japanese(file, "E", num, strategy);
        for (const std::size_t block : group.blocks)
          for (const bool cut_short : {false, true})
            ASSERT_NO_FATAL_FAILURE(each_strategy::expect_answer_or_reason(
                {file, cut_short}, "E", num, strategy, block, strategies::japanese_lines, want,
                read_again));
      }
    }
  }
  // On a file, runs end between the line that decides and the last ones, which need the lines
  // before them read again.
  ASSERT_TRUE(strategy.pipe || read_again) << strategy.name;
}

}  // namespace
