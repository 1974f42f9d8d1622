#include "text/fill_in.h"

#include <gtest/gtest.h>

namespace {

TEST(FillIn, PutsTheArgumentsInAndReadsNothingElse) {
  const struct {
    const char* message;
    std::string filled;
  } cases[] = {
      {"linesift: %s: %s\n", "linesift: a.log: No such file\n"},
      {"%s を読み込めません: %s", "a.log を読み込めません: No such file"},
      // A translation may name them in another order.
      {"%2$s (%1$s)", "No such file (a.log)"},
      {"%1$s %1$s %s", "a.log a.log a.log"},
      {"100%% %s", "100% a.log"},
      // Arguments that are not there are nothing; other '%' stay.
      {"%s %s %s", "a.log No such file "},
      {"%3$s|%0$s|%99999999999999999999999$s|", "|%0$s||"},
      {"%d %x %1$d %$s %", "%d %x %1$d %$s %"},
      {"%1$", "%1$"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(text::fill_in(c.message, {"a.log", "No such file"}), c.filled) << c.message;
  // An argument's own '%' is put in as it is.
  EXPECT_EQ(text::fill_in("%s: %s", {"%s%2$s", "%%"}), "%s%2$s: %%");
}

}  // namespace
