#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "text/char_search.h"

namespace {

constexpr auto npos = std::string_view::npos;

TEST(CharacterAwareSearch, NeverMatchesAtATrailByte) {
  const auto cp932 = text::lead_bytes_of_code_page(932);
  // 0x83 0x41 is one character; the 'A' after it is the first real 'A'.
  EXPECT_EQ(text::mbs_find("\x83\x41xA", "A", cp932), 3u);
  EXPECT_EQ(text::mbs_find("\x83\x41x", "A", cp932), npos);
  EXPECT_EQ(text::mbs_find("\x83\x41x", "A", text::LeadBytes{}), 1u);
  // A trail byte 0x5C is not a backslash, nor 0x23... as a '#' after a lead byte.
  EXPECT_EQ(text::mbs_rfind("a\\\x95\\b", '\\', cp932), 1u);
  EXPECT_EQ(text::mbs_rfind("\x81#", '#', cp932), npos);
  EXPECT_EQ(text::mbs_rfind("a#b#c", '#', cp932), 3u);
  // Wide text: the last '#' unit, past Hangul and a surrogate pair.
  EXPECT_EQ(text::mbs_rfind(L"\uD55C#\xD83D\xDE00#k", L'#', cp932), 4u);
  EXPECT_EQ(text::mbs_rfind(L"\uD55C\xD83D\xDE00", L'#', cp932), npos);
  // A lead byte at the very end stands alone.
  EXPECT_EQ(text::mbs_find("ab\x83", "\x83", cp932), 2u);
}

TEST(CharacterAwareSearch, ACharacterStartFollowsFromTheLeadBytesBeforeIt) {
  const auto cp932 = text::lead_bytes_of_code_page(932);
  // Each case: the bytes before the position, and whether it begins a character.
  const struct {
    std::string before;
    bool start;
  } cases[] = {
      {"", true},
      {"a", true},
      {"\x83", false},
      {"\x83\x83", true},
      {"a\x83\x83\x83", false},
      {"\x83\x41", true},           // 'A' is no lead byte: the run is empty
      {"\x83\x83\n\x83", false},     // a line feed ends the run
      {std::string("\x83\0\x83\x83", 4), true},
  };
  for (const auto& c : cases) {
    const char* begin = c.before.data();
    const char* at = begin + c.before.size();
    EXPECT_EQ(text::at_char_start(begin, at, cp932, false), c.start) << c.before;
    // Lead bytes in front of begin count only where the run reaches begin.
    const bool reaches = c.before.find_first_of(std::string("\nA\0a", 5)) == std::string::npos;
    EXPECT_EQ(text::at_char_start(begin, at, cp932, true), reaches ? !c.start : c.start)
        << c.before;
    EXPECT_TRUE(text::at_char_start(begin, at, text::LeadBytes{}, false)) << c.before;
  }
  // The same rule as a walk over the characters from a line's start, at every byte.
  const std::string line = "\x83\x83\x83" "a\x83\x83\x83\x83" "b\x81";
  for (std::size_t at = 0, walk = 0; at < line.size(); ++at) {
    if (walk < at) walk += text::char_length(line, walk, cp932);
    EXPECT_EQ(text::at_char_start(line.data(), line.data() + at, cp932, false), walk == at) << at;
  }
}

TEST(CharacterAwareSearch, EmptyKeywordIsFoundOnlyInNonEmptyText) {
  const auto cp932 = text::lead_bytes_of_code_page(932);
  EXPECT_EQ(text::mbs_find("abc", "", cp932), 0u);
  EXPECT_EQ(text::mbs_find("", "", cp932), npos);
  EXPECT_EQ(text::mbs_find("", "", text::LeadBytes{}), npos);
}

TEST(CharacterStart, EvenRunOfPossibleLeadBytesBeforeIt) {
  const auto cp932 = text::lead_bytes_of_code_page(932);
  EXPECT_TRUE(text::is_character_start("", cp932));
  EXPECT_TRUE(text::is_character_start("ab", cp932));
  // カ is 83 4A: 'J' after 83 is its second byte; after 83 4A it starts a character.
  EXPECT_FALSE(text::is_character_start("\x83", cp932));
  EXPECT_TRUE(text::is_character_start("\x83\x4A", cp932));
  // 表 is 95 5C, and 95 may also be a second byte: the run back to 'x' decides.
  EXPECT_FALSE(text::is_character_start("x\x95\x95\x95", cp932));
  EXPECT_TRUE(text::is_character_start("x\x95\x95", cp932));
  EXPECT_TRUE(text::is_character_start("\x83", text::LeadBytes{}));
}

// Every text of up to seven bytes over lead bytes, bytes that are only second bytes, and
// ASCII: the run rule agrees with a walk from the start at every position.
TEST(CharacterStart, AgreesWithAWalkFromTheStart) {
  const auto cp932 = text::lead_bytes_of_code_page(932);
  const char alphabet[] = {'\x83', '\x95', '\x4A', '\xA6', 'a'};
  for (std::size_t length = 0; length <= 7; ++length) {
    std::size_t combinations = 1;
    for (std::size_t i = 0; i < length; ++i) combinations *= std::size(alphabet);
    for (std::size_t n = 0; n < combinations; ++n) {
      std::string bytes;
      for (std::size_t rest = n, i = 0; i < length; ++i, rest /= std::size(alphabet))
        bytes += alphabet[rest % std::size(alphabet)];
      std::vector<bool> starts(length, false);
      for (std::size_t i = 0; i < length; i += text::char_length(bytes, i, cp932)) starts[i] = true;
      for (std::size_t at = 0; at < length; ++at)
        ASSERT_EQ(text::is_character_start(bytes.substr(0, at), cp932), starts[at])
            << bytes << " at " << at;
    }
  }
}

TEST(CharacterAwareSearch, LeadByteRangesOfTheDoubleByteCodePages) {
  const struct {
    unsigned code_page;
    unsigned char lead, not_lead;
  } cases[] = {{932, 0x81, 0xA0}, {932, 0xFC, 0xFD},  {936, 0xFE, 0x80}, {949, 0x81, 0xFF},
               {950, 0xA4, 0x40}, {1361, 0xD8, 0xD4}, {1361, 0xF9, 0xDF}};
  for (const auto& c : cases) {
    const auto lead = text::lead_bytes_of_code_page(c.code_page);
    EXPECT_TRUE(lead.lead[c.lead]) << c.code_page;
    EXPECT_FALSE(lead.lead[c.not_lead]) << c.code_page;
  }
  for (bool b : text::lead_bytes_of_code_page(1252).lead) EXPECT_FALSE(b);
}

}  // namespace
