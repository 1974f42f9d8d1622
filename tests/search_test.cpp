#include "text/search.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <random>
#include <string>
#include <vector>

namespace {

using text::count_pieces;
using text::find_bytes;
using text::find_pairs;

// The kernels this processor runs: the portable one always.
std::vector<text::Kernel> kernels_here() {
  std::vector<text::Kernel> kinds{text::Kernel::portable};
  for (const text::Kernel kind : {text::Kernel::sse2, text::Kernel::avx2})
    if (text::kernel::kernels_of(kind)) kinds.push_back(kind);
  return kinds;
}

TEST(FindBytes, FindsTheFirstOccurrenceAtEveryOffset) {
  // The keyword at each offset of texts longer and shorter than one vector step, with near
  // misses (first and last byte right, middle wrong) before it; both the search as a whole
  // and its vector part, which it goes on with where the rare-byte search gives up; with
  // every kernel.
  for (const text::Kernel kind : kernels_here()) {
    for (const bool pairs_only : {false, true}) {
      auto find = [&](const char* from, const char* to, std::string_view key) {
        const text::KeyPlan plan = text::plan_key(key);
        return pairs_only ? find_pairs(from, to, plan, kind) : find_bytes(from, to, plan, kind);
      };
      for (std::size_t size = 1; size < 140; ++size) {
        for (std::size_t at = 0; at + 3 <= size; ++at) {
          std::string text(size, 'a');
          if (at >= 3) text.replace(0, 3, "kxy");
          text.replace(at, 3, "key");
          const std::string key = "key";
          const char* hit = find(text.data(), text.data() + text.size(), key);
          ASSERT_EQ(hit, text.data() + at) << size << " " << at;
          ASSERT_EQ(find(text.data(), text.data() + at + 2, key), nullptr) << size << " " << at;
        }
      }
    }
  }
  const std::string text = "abc";
  EXPECT_EQ(find_bytes(text.data(), text.data() + 3, std::string_view("")), text.data());
  EXPECT_EQ(find_bytes(text.data(), text.data() + 3, std::string_view("c")), text.data() + 2);
  EXPECT_EQ(find_bytes(text.data(), text.data() + 3, std::string_view("abcd")), nullptr);
  EXPECT_EQ(find_bytes(text.data() + 2, text.data() + 1, std::string_view("ab")), nullptr);
}

TEST(FindBytes, PlansFromSamplesAgreeWithANaiveSearch) {
  // Samples in which each byte of the keyword is the rarest, or all are common enough that
  // the vector search starts at once, for each pair of bytes that it matches; random texts
  // of the keyword's bytes and ranges that start and end anywhere; with every kernel.
  std::mt19937 random(11);
  const std::string alphabet = "keyx";
  for (int round = 0; round < 400; ++round) {
    std::string key(1 + random() % 6, ' ');
    for (char& c : key) c = alphabet[random() % alphabet.size()];
    // Some of the keyword's bytes, now thick and now thin, in a text of other bytes.
    std::string sample(random() % 3 ? 2000 : 0, 'a');
    const std::string in_sample = alphabet.substr(random() % alphabet.size());
    const unsigned odds = 4u << (random() % 8);
    for (char& c : sample) {
      if (random() % odds == 0) c = in_sample[random() % in_sample.size()];
    }
    std::string text(1 + random() % 300, ' ');
    for (char& c : text) c = alphabet[random() % alphabet.size()];
    const text::KeyPlan plan = text::plan_key(key, sample);
    for (int range = 0; range < 20; ++range) {
      const std::size_t from = random() % text.size();
      const std::size_t to = from + random() % (text.size() - from + 1);
      const std::size_t at = std::string_view(text).substr(from, to - from).find(key);
      const char* want = at == std::string_view::npos ? nullptr : text.data() + from + at;
      for (const text::Kernel kind : kernels_here()) {
        ASSERT_EQ(find_bytes(text.data() + from, text.data() + to, plan, kind), want)
            << key << " in " << text.substr(from, to - from) << " sample " << sample;
        if (key.size() >= 2) {
          ASSERT_EQ(find_pairs(text.data() + from, text.data() + to, plan, kind), want) << key;
        }
      }
    }
  }
}

TEST(RfindUnit, FindsTheLastOccurrenceAtEveryOffsetWithEveryKernel) {
  for (const text::Kernel kind : kernels_here()) {
    for (std::size_t size = 0; size < 140; ++size) {
      for (std::size_t at = 0; at <= size; ++at) {
        std::string text(size, 'a');
        if (at < size) text[at] = '\n';
        if (at >= 2) text[at / 2] = '\n';  // an earlier one, never the answer
        const char* begin = text.data();
        const char* hit = text::rfind_unit(begin, begin + size, '\n', kind);
        const char* want = at < size ? begin + at : at >= 2 ? begin + at / 2 : nullptr;
        ASSERT_EQ(hit, want) << size << " " << at;
      }
    }
  }
}

TEST(FindUnit, FirstByteAtEveryOffsetWithEveryKernel) {
  for (const text::Kernel kind : kernels_here()) {
    for (std::size_t size = 0; size < 300; ++size) {
      for (std::size_t at = 0; at <= size; ++at) {
        std::string text(size, '\x0A' + 1);
        if (at < size) text[at] = text[size - 1] = '\n';  // the later one is never the answer
        const char* begin = text.data();
        const char* want = at < size ? begin + at : nullptr;
        ASSERT_EQ(text::find_unit(begin, begin + size, '\n', kind), want) << size << " " << at;
      }
    }
  }
}

TEST(CopyRun, EverySizeWithEveryKernelWritesTheRunAndNothingAround) {
  std::string in(300, '\0');
  for (std::size_t i = 0; i < in.size(); ++i) in[i] = static_cast<char>('a' + i % 23);
  for (const text::Kernel kind : kernels_here()) {
    for (std::size_t size = 0; size < 200; ++size) {
      std::string out(size + 64, '#');
      text::copy_run(out.data() + 32, in.data() + 7, size, kind);
      ASSERT_EQ(out, std::string(32, '#') + in.substr(7, size) + std::string(32, '#')) << size;
    }
  }
}

TEST(FindUnit, FirstAndLastUtf16UnitAtEveryOffsetWithEveryKernel) {
  // The unit at each offset, with another at the far end that is never the answer, among
  // units that share one of its bytes (U+0A0A, U+000B, U+0B00).
  auto units_of = [](std::size_t size) {
    std::u16string units(size, u'\u0A0A');
    for (std::size_t i = 0; i < size; i += 3) units[i] = i % 2 ? u'\u000B' : u'\u0B00';
    return units;
  };
  for (const text::Kernel kind : kernels_here()) {
    for (std::size_t size = 0; size < 80; ++size) {
      for (std::size_t at = 0; at <= size; ++at) {
        std::u16string forward = units_of(size);
        std::u16string backward = units_of(size);
        if (at < size) {
          forward[size - 1] = backward[0] = u'\n';
          forward[at] = backward[at] = u'\n';
        }
        const char16_t* want_forward = at < size ? forward.data() + at : nullptr;
        const char16_t* want_backward = at < size ? backward.data() + at : nullptr;
        ASSERT_EQ(text::find_unit(forward.data(), forward.data() + size, u'\n', kind),
                  want_forward) << size << " " << at;
        ASSERT_EQ(text::rfind_unit(backward.data(), backward.data() + size, u'\n', kind),
                  want_backward) << size << " " << at;
      }
    }
  }
}

TEST(FindBytes, KeywordWhoseRareByteIsCommonInTheText) {
  // Every byte of the text is a candidate of the rare-byte search, which gives up early.
  for (const std::size_t at : {0, 5, 100, 4000}) {
    std::string text(5000, 'Z');
    text.replace(at, 3, "ZQZ");
    const char* hit = find_bytes(text.data(), text.data() + text.size(), std::string_view("ZQZ"));
    EXPECT_EQ(hit, text.data() + at) << at;
  }
  const std::string text(5000, 'Z');
  EXPECT_EQ(find_bytes(text.data(), text.data() + text.size(), std::string_view("ZQ")), nullptr);
}

TEST(CountLineFeeds, AgreesWithANaiveCountWithEveryKernel) {
  // Lengths around a vector, and past the 255 vectors that one kernel call counts.
  std::mt19937 random(18);
  for (const std::size_t size : {0, 1, 15, 16, 17, 33, 64, 4079, 4080, 8161, 70000}) {
    std::string text(size, 'x');
    for (char& c : text) c = random() % 3 == 0 ? '\n' : static_cast<char>(random());
    for (std::size_t from = 0; from < std::min<std::size_t>(size, 3); ++from) {
      const std::size_t want = static_cast<std::size_t>(
          std::count(text.begin() + static_cast<std::ptrdiff_t>(from), text.end(), '\n'));
      for (const text::Kernel kind : kernels_here())
        ASSERT_EQ(text::count_line_feeds(text.data() + from, text.data() + size, kind), want)
            << size << " " << from;
      ASSERT_EQ(text::count_line_feeds(text.data() + from, text.data() + size), want);
    }
  }
  // UTF-16 units: only U+000A counts, not a 0x0A byte in another unit.
  const std::u16string units = u"a\n\u0A0A\n\u0A00b";
  EXPECT_EQ(text::count_line_feeds(units.data(), units.data() + units.size()), 2u);
}

TEST(CountPieces, LineFeedsAndLongLines) {
  const struct {
    std::string text;
    std::int64_t pieces;
    std::size_t piece_start;  // where the walk stands after the text
  } cases[] = {
      {"", 0, 0},
      {"a\nb\n", 2, 4},
      {"a\nbc", 1, 2},
      {std::string(10, 'x') + "\n", 4, 11},   // 3 + 3 + 3 + 2 bytes
      {std::string(9, 'x') + "\nab", 4, 10},  // the line feed is a fourth piece
      {std::string(7, 'x'), 2, 6},            // two full pieces, the third has begun
      {std::string(40, '\n'), 40, 40},
      {std::string(20, 'x') + "\n" + std::string(30, 'y') + "\n", 7 + 11, 52},
  };
  for (const auto& c : cases) {
    std::int64_t pieces = 0;
    const char* begin = c.text.data();
    const char* at = count_pieces(begin, begin + c.text.size(), 3, pieces);
    EXPECT_EQ(pieces, c.pieces) << c.text;
    EXPECT_EQ(static_cast<std::size_t>(at - begin), c.piece_start) << c.text;
  }
}

TEST(CountPieces, AgreesWithLineByLineCountingOnLongTexts) {
  // Lines around the lengths where the chunked count changes its mind: chunks without a line
  // feed, lines of exactly one piece and one byte more, long runs of short lines.
  std::mt19937 random(7);
  const std::size_t lengths[] = {1, 2, 60, 120, 511, 512, 513, 1022, 1023, 1024, 2047, 5000};
  for (const std::size_t piece_bytes : {std::size_t{1023}, std::size_t{4095}, std::size_t{200}}) {
    for (int round = 0; round < 20; ++round) {
      std::string text;
      while (text.size() < 60000) {
        const std::size_t length = lengths[random() % std::size(lengths)];
        text.append(length - 1, 'x');
        text += '\n';
      }
      text.resize(text.size() - random() % 3000);  // end inside a line
      // Line by line: a line of n bytes with its line feed is (n - 1) / piece_bytes + 1 pieces.
      std::int64_t want = 0;
      std::size_t line = 0;
      for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\n') continue;
        want += static_cast<std::int64_t>((i - line) / piece_bytes + 1);
        line = i + 1;
      }
      want += static_cast<std::int64_t>((text.size() - line) / piece_bytes);
      const std::size_t start = line + (text.size() - line) / piece_bytes * piece_bytes;

      for (const text::Kernel kind : kernels_here()) {
        std::int64_t pieces = 0;
        const char* begin = text.data();
        const char* at = count_pieces(begin, begin + text.size(), piece_bytes, pieces, kind);
        ASSERT_EQ(pieces, want) << piece_bytes << " " << round;
        ASSERT_EQ(static_cast<std::size_t>(at - begin), start) << piece_bytes << " " << round;
      }
    }
  }
}

}  // namespace
