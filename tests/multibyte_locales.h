// Byte text under the multibyte locales that are not UTF-8: a log, a keyword, the first line
// that holds it where it begins a character, and the lines that hold it so. Both programs are
// run on the same cases.
#pragma once

#include <string>
#include <vector>

namespace multibyte {

struct Case {
  std::string name;
  std::string source;   // the locale source, for localedef
  std::string charmap;  // its character map
  std::string locale;   // the name it is made under
  std::string file;
  std::string keyword;
  int line;           // hitjump's line
  std::string lines;  // what linesift writes
};

inline std::vector<Case> cases() {
  // EUC-JP: 8F B0 A1 is one character of three bytes, so the E after it begins one, and B0 A1
  // (亜) inside it is no character of its own. GB18030: 81 30 82 30 and 81 30 83 30 are
  // characters of four bytes; 82 30 81 30 across the two is no match. The double-byte
  // encodings: a keyword byte that is the second byte of the character before it.
  const std::string euc_jp =
      "first line\n\x8F\xB0\xA1"
      "ERROR x\nERROR again\n";
  const std::string euc_jp_kanji = "first line\n\x8F\xB0\xA1 x\n\xB0\xA1 y\n";
  const std::string gb18030 = "first\n\x81\x30\x82\x30\x81\x30\x83\x30 x\n\x82\x30\x81\x30 y\n";
  return {
      {"euc-jp", "ja_JP", "EUC-JP", "ja_JP.eucJP", euc_jp, "ERROR", 2,
       "\x8F\xB0\xA1"
       "ERROR x\nERROR again\n"},
      {"euc-jp-inside", "ja_JP", "EUC-JP", "ja_JP.eucJP", euc_jp_kanji, "\xB0\xA1", 3,
       "\xB0\xA1 y\n"},
      {"gb18030", "zh_CN", "GB18030", "zh_CN.GB18030", gb18030, "\x82\x30\x81\x30", 3,
       "\x82\x30\x81\x30 y\n"},
      {"shift_jis", "ja_JP", "SHIFT_JIS", "ja_JP.SJIS", "x\n\x83\x41 x\nA y\n", "A", 3, "A y\n"},
      {"gbk", "zh_CN", "GBK", "zh_CN.GBK", "x\n\x81\x41 x\nA y\n", "A", 3, "A y\n"},
      {"big5", "zh_TW", "BIG5", "zh_TW.BIG5", "x\n\xA4\x41 x\nA y\n", "A", 3, "A y\n"},
      {"euc-kr", "ko_KR", "EUC-KR", "ko_KR.EUC-KR", "x\n\xB0\xA1\xA1\xA2 x\n\xA1\xA1 y\n",
       "\xA1\xA1", 3, "\xA1\xA1 y\n"},
      {"johab", "ko_KR", "JOHAB", "ko_KR.JOHAB", "x\n\x88\x61 x\na y\n", "a", 3, "a y\n"},
  };
}

}  // namespace multibyte
