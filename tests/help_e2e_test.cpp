// --help of both programs, run from outside: on Linux in the language of the locale (Japanese
// in a Japanese locale, in its character set; English elsewhere), on standard output, status
// 0. The Windows build writes its English text whatever the code page.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support.h"

namespace {

namespace fs = std::filesystem;

struct Language {
  std::string name;
  std::vector<std::string> env;
  std::string charset;  // the locale's character set, for the Japanese text
};

// The locales the text is checked in; the Japanese ones where the build has its catalogues
// and this machine can make them. The Windows build takes no locale: one run, in Wine's code
// page 932, in English.
std::vector<Language> languages(bool& skipped) {
  skipped = false;
  if (support::windows_build()) return {{"code page 932", {"LC_ALL=ja_JP.UTF-8"}, ""}};
  std::vector<Language> all = {{"C", {"LC_ALL=C"}, ""}};
  if (!support::translated_build()) {
    skipped = true;
    return all;
  }
  // The C library that qemu-user runs converts only UTF-8 (it has no gconv modules).
  if (const auto env = support::locale_if_made("ja_JP", "UTF-8", "ja_JP.UTF-8"))
    all.push_back({"ja_JP.UTF-8", *env, "UTF-8"});
  if (!support::under_qemu())
    if (const auto env = support::locale_if_made("ja_JP", "SHIFT_JIS", "ja_JP.SJIS"))
      all.push_back({"ja_JP.SJIS", *env, "SHIFT_JIS"});
  return all;
}

std::string in(const Language& language, const std::string& english, const std::string& japanese) {
  return language.charset.empty() ? support::text(english)
                                  : support::converted(japanese, language.charset);
}

const std::string linesift_english =
    "[usage] linesift (keyword) (path)\n"
    "[usage] linesift (keyword) (path) (num)\n"
    "\n"
    "Writes the lines of a file that contain the keyword: all of them; with num, only\n"
    "the num-th of them; with num 0, the lines without it. num is a whole number (a\n"
    "negative one selects nothing). A path of - reads standard input.\n"
    "A line runs up to and including its line feed, whatever its length; zero bytes\n"
    "are text. Each selected line is written whole. From a pipe the longest line that\n"
    "has to be held stays in memory. Byte text is read line by line: each line in\n"
    "UTF-8 where it is valid UTF-8, else in the legacy encoding (Windows: the ANSI\n"
    "code page; Linux: in a Japanese UTF-8 locale CP932 or EUC-JP, in a Korean or\n"
    "Chinese one the language's code page, in a locale that is not UTF-8 the\n"
    "locale's); LINESIFT_ENCODING names one encoding for every line. The keyword is\n"
    "converted to each and matches at the start of a character. A file that starts\n"
    "with FF FE is read as UTF-16LE. On Linux the lines are written in the locale's\n"
    "encoding (LINESIFT_OUTPUT=bytes: as stored); on Windows as stored into a pipe\n"
    "or a file (UTF-16LE behind FF FE) and as text on a console.\n"
    "\n"
    "Exit status: 0 done (with num: the num-th line was written), 1 fewer than num\n"
    "matching lines, 2 wrong arguments, 3 the file cannot be opened, 4 a read or write\n"
    "error, or no memory for a line. linesift --version prints the version.\n";

const std::string linesift_japanese =
    "[使い方] linesift (キーワード) (パス)\n"
    "[使い方] linesift (キーワード) (パス) (番号)\n"
    "\n"
    "ファイルの行のうちキーワードを含むものを書き出します: 番号がなければそのすべて\n"
    "を、番号があればその番号番目の行だけを、番号が 0 ならキーワードを含まない行を。\n"
    "番号は整数です (負の数は何も選びません)。パスが - なら標準入力を読みます。\n"
    "行は改行までを含み、長さに制限はありません。ゼロバイトもテキストです。選んだ行\n"
    "は丸ごと書き出します。パイプからは、保持しなければならない最も長い行がメモリに\n"
    "残ります。バイトテキストは行ごとに読みます: 正しい UTF-8 の行は UTF-8 で、そう\n"
    "でなければ従来の文字コードで読みます (Windows では ANSI コードページ、Linux で\n"
    "は日本語の UTF-8 ロケールなら CP932 か EUC-JP、韓国語・中国語ならその言語のコー\n"
    "ドページ、UTF-8 でないロケールならロケールの文字コード)。LINESIFT_ENCODING は\n"
    "すべての行に一つの文字コードを指定します。キーワードはそれぞれに変換し、文字の\n"
    "先頭で一致します。FF FE で始まるファイルは UTF-16LE として読みます。Linux では\n"
    "行をロケールの文字コードで書き出します (LINESIFT_OUTPUT=bytes なら保存されてい\n"
    "るとおり)。Windows ではパイプやファイルには保存されているとおりに (UTF-16LE は\n"
    "FF FE に続けて)、コンソールにはテキストとして書き出します。\n"
    "\n"
    "終了ステータス: 0 完了 (番号があればその行を書き出した)、1 一致する行が番号より\n"
    "少ない、2 引数の誤り、3 ファイルを開けない、4 読み書きのエラー、または行のため\n"
    "のメモリがない。linesift --version でバージョンを表示します。\n";

TEST(Help, LinesiftInEachLanguage) {
  bool skipped = false;
  for (const Language& language : languages(skipped)) {
    const auto r = support::run(support::linesift_path(), {"--help"}, {language.env});
    EXPECT_EQ(r.out, in(language, linesift_english, linesift_japanese)) << language.name;
    EXPECT_EQ(r.err, "") << language.name;
    EXPECT_EQ(r.status, 0) << language.name;
  }
  if (skipped) GTEST_SKIP() << "no catalogues in this build (msgfmt): Japanese left out";
}

// hitjump's text names the places it looks in: beside the program, the user's settings
// folder and the system's, as the tests run it.
TEST(Help, HitjumpInEachLanguage) {
  bool skipped = false;
  const std::string beside = fs::path(support::hitjump_path()).parent_path().string();
  const std::string places = "  " + beside + "/hitjump.ini\n  " + support::temp_dir() +
                             "/no-settings-here/hitjump/hitjump.ini\n  " + support::temp_dir() +
                             "/no-system-settings-here/hitjump.ini\n";
  const std::string english =
      "[usage] hitjump path#keyword\n"
      "Finds the first line of the file at path that holds keyword (after the last '#'; line 1\n"
      "when no line does) and starts the command on the first line of hitjump.ini, with the\n"
      "path in place of %s and the line number in place of %d.\n"
      "hitjump.ini is the first of these that exists:\n" +
      places +
      "Where there is none and standard input and output are a terminal, hitjump starts\n"
      "$VISUAL, else $EDITOR, else sensible-editor (where installed), else vi, as\n"
      "EDITOR +LINE PATH in the terminal, and waits for it.\n"
      "The file is read as linesift reads it: in the encoding LINESIFT_ENCODING names; else\n"
      "each line in UTF-8 where it is valid UTF-8, otherwise in the legacy encoding (in a\n"
      "Japanese UTF-8 locale CP932 or EUC-JP, in a Korean or Chinese one the language's code\n"
      "page, in any other locale but C, POSIX and UTF-8 ones the locale's). The keyword is\n"
      "converted to each.\n";
  const std::string japanese =
      "[使い方] hitjump パス#キーワード\n"
      "パスのファイルでキーワード (最後の '#' の後ろ) を含む最初の行を探し (どの行\n"
      "にもなければ 1 行目)、hitjump.ini の 1 行目のコマンドを、%s をパスに、%d を\n"
      "行番号に置き換えて起動します。\n"
      "hitjump.ini は次のうち最初にあるものです:\n" +
      places +
      "どこにもなく、標準入力と標準出力が端末のときは、$VISUAL、なければ $EDITOR、\n"
      "なければ sensible-editor (インストールされていれば)、なければ vi を、端末で\n"
      "「エディタ +行番号 パス」として起動し、その終了を待ちます。\n"
      "ファイルは linesift と同じように読みます: LINESIFT_ENCODING が指定する文字\n"
      "コードで。なければ各行を、正しい UTF-8 なら UTF-8 で、そうでなければ従来の文字\n"
      "コード (日本語の UTF-8 ロケールでは CP932 か EUC-JP、韓国語・中国語ではその言語\n"
      "のコードページ、C・POSIX・UTF-8 以外のロケールではロケールの文字コード) で読み\n"
      "ます。キーワードはそれぞれに変換します。\n";
  for (const Language& language : languages(skipped)) {
    const auto r = support::run(support::hitjump_path(), {"--help"}, {language.env});
    if (support::windows_build()) {
      // The places as Windows names them, beside the program only; nothing of the terminal
      // editor or the choice of encodings.
      const std::string head = support::text("[usage] hitjump path#keyword\n");
      EXPECT_EQ(r.out.substr(0, head.size()), head);
      EXPECT_EQ(r.out.find("$VISUAL"), std::string::npos) << r.out;
    } else {
      EXPECT_EQ(r.out, in(language, english, japanese)) << language.name;
    }
    EXPECT_EQ(r.err, "") << language.name;
    EXPECT_EQ(r.status, 0) << language.name;
  }
  if (skipped) GTEST_SKIP() << "no catalogues in this build (msgfmt): Japanese left out";
}

}  // namespace
