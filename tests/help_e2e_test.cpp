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
    "has to be held stays in memory. Byte text is matched byte for byte in its\n"
    "encoding; under a multibyte code page only at the start of a character. On\n"
    "Linux LINESIFT_ENCODING names that encoding; in a Japanese, Korean or Chinese\n"
    "UTF-8 locale it is UTF-8 or the language's code page, as each file's bytes\n"
    "decide, and the keyword is converted to it. A terminal shows the lines in the\n"
    "locale's encoding; a pipe or a file gets them as read. A file that starts with\n"
    "FF FE is read as UTF-16LE and answered in UTF-16LE behind FF FE.\n"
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
    "残ります。バイトテキストはその文字コードのままバイト単位で照合し、マルチバイト\n"
    "のコードページでは文字の先頭でだけ一致します。Linux では LINESIFT_ENCODING が\n"
    "その文字コードを指定します。日本語・韓国語・中国語の UTF-8 ロケールでは、ファイ\n"
    "ルごとにそのバイト列から UTF-8 かその言語のコードページかを決め、キーワードを\n"
    "それに変換します。端末にはロケールの文字コードで表示し、パイプやファイルには読\n"
    "んだとおりに書き出します。FF FE で始まるファイルは UTF-16LE として読み、FF FE\n"
    "に続けて UTF-16LE で答えます。\n"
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
      "The file is read as linesift reads it: in the encoding LINESIFT_ENCODING names;\n"
      "else, in a Japanese, Korean or Chinese UTF-8 locale, in UTF-8 or the language's code\n"
      "page, as its bytes decide; else in the locale's. The keyword is converted to it.\n";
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
      "ファイルは linesift と同じ文字コードで読みます: LINESIFT_ENCODING が指定する\n"
      "文字コード、なければ日本語・韓国語・中国語の UTF-8 ロケールではバイト列\n"
      "で決まる UTF-8 かその言語のコードページ、それ以外ではロケールの文字コード\n"
      "です。キーワードはその文字コードに変換します。\n";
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
