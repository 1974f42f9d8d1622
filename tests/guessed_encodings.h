// Byte text in a UTF-8 locale whose language has a legacy code page, or with the encoding set
// in LINESIFT_ENCODING: a log in some encoding, a keyword typed in UTF-8, the first line that
// holds it and the lines that hold it. Both programs are run on the same cases.
#pragma once

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "support.h"

namespace guessed {

struct Case {
  std::string name;
  std::string source;  // the locale source, made for the UTF-8 character map
  std::string encoding_set;  // LINESIFT_ENCODING; empty for unset
  std::string charset;       // the log's encoding, as iconv names it
  std::string log;           // the log in UTF-8, converted to charset
  std::string keyword;       // typed in UTF-8
  int line;                  // hitjump's line (1 where no line holds it)
  std::string lines;         // what linesift writes, in UTF-8, converted to charset
};

inline std::vector<Case> cases() {
  // ウ is 83 45 in code page 932: its second byte is an 'E', which begins no character there.
  const std::string ja = "09:00 開始\n09:01 エラー 接続できません\n09:02 ウ\n09:03 エラー 再試行\n";
  const std::string ja_hits = "09:01 エラー 接続できません\n09:03 エラー 再試行\n";
  // ﾂｱ is C2 B1 in code page 932, which is also UTF-8 (±): the first line alone does not
  // decide; the rest of what was read with it does.
  const std::string ja_katakana_first = "ﾂｱ\n" + ja;
  return {
      {"cp932", "ja_JP", "", "CP932", ja, "エラー", 2, ja_hits},
      {"cp932-second-byte", "ja_JP", "", "CP932", ja, "E", 1, ""},
      {"cp932-no-such-character", "ja_JP", "", "CP932", ja, "\xF0\x9F\x98\x80", 1, ""},
      {"cp932-katakana-first", "ja_JP", "", "CP932", ja_katakana_first, "エラー", 3, ja_hits},
      {"utf-8", "ja_JP", "", "UTF-8", ja, "エラー", 2, ja_hits},
      {"utf-8-set", "ja_JP", "UTF-8", "CP932", ja, "エラー", 1, ""},
      {"cp932-set", "en_US", "CP932", "CP932", ja, "エラー", 2, ja_hits},
      {"gbk", "zh_CN", "", "CP936", "一\n发生错误\n正常\n", "错误", 2, "发生错误\n"},
      {"big5", "zh_TW", "", "CP950", "一\n發生錯誤\n正常\n", "錯誤", 2, "發生錯誤\n"},
      {"uhc", "ko_KR", "", "CP949", "일\n오류 발생\n정상\n", "오류", 2, "오류 발생\n"},
  };
}

// The environment a case runs in: its UTF-8 locale, made with localedef, and
// LINESIFT_ENCODING where it sets one; none (and a line saying so) where the locale cannot be
// made here.
inline std::optional<std::vector<std::string>> environment_of(const Case& c) {
  auto env = support::locale_if_made(c.source, "UTF-8", c.source + ".UTF-8");
  if (!env) {
    std::printf("skipped: localedef cannot make %s.UTF-8\n", c.source.c_str());
    return std::nullopt;
  }
  if (!c.encoding_set.empty()) env->push_back("LINESIFT_ENCODING=" + c.encoding_set);
  return env;
}

}  // namespace guessed
