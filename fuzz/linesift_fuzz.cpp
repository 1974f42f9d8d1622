// linesift's library through one read strategy at one block size, against the plain model.
// The input, front to back:
//   byte 0      bits 0-6: the strategy, an index into strategies::all(); bit 7: byte text
//               is read under code page 932, where the keyword counts only where it begins a
//               character
//   bytes 1-2   the block size (see fuzz::block_of)
//   byte 3      num: an entry of nums below, no num at all, or (past them) the next
//               (byte 3 - entries) % 13 bytes as its text, cut at a zero byte (empty text
//               gives no num)
//   byte 4      bits 0-6: the keyword's length (0 to 16, modulo 17), then its bytes, cut at a
//               zero byte; bit 7: the file grows while it is read (strategies::Growth), its
//               last third appended once the first two thirds have been read
//   byte 5      bit 0: FF FE is put in front of the file; bit 1: every byte of the rest is
//               followed by a zero byte, which makes UTF-16 text of byte values; bit 2: byte
//               text is read as in a Japanese UTF-8 locale, in UTF-8 or code page 932 as the
//               file's first bytes above 0x7F decide (the answer must be the model's under
//               one of the two); bits 3-7: the rest is written this many times more (while
//               the file is under 12000 bytes), so that a short input makes lines of several
//               pieces
//   the rest    the file's bytes
// A difference prints the inputs in hex and aborts.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "fuzz_input.h"
#include "model.h"
#include "strategies.h"
#include "os/os.h"
#include "text/utf16.h"

namespace {

// num's values where the selection changes its ways: the lines without the keyword, the
// first few matches, a negative count, numbers past 32 bits, white space around a number, and
// texts that are no number.
constexpr const char* nums[] = {"0",  "1",      "2",  "3", "-1", "4294967297",
                                "-0", " \t+2 ", "2x", " ", "99999999999999999999"};
constexpr unsigned num_entries = std::size(nums) + 1;  // the last: no num

model::Answer model_answer(const std::string& file, const std::string& keyword,
                           const std::string& num, const strategies::Strategy& strategy,
                           const text::CharRule& rule) {
  model::Answer want = model::linesift(file, keyword, text::utf8_to_utf16(keyword), num,
                                       strategy.text_stream, rule);
  if (strategy.text_stream) want.out = strategies::written_to_text_stream(file, want.out);
  return want;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // linesift takes a keyword's characters from the locale for UTF-16 files. Under the C
  // locale it reads the keyword as UTF-8, which is what the model is given below.
  setenv("LC_ALL", "C", 1);
  fuzz::read_forced_block();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::Input in{reinterpret_cast<const char*>(data), size};
  const unsigned strategy_byte = in.byte();
  const strategies::Strategy& strategy = fuzz::strategy_of(strategy_byte & 0x7F);
  const text::CharRule rule = text::rule_of_code_page(strategy_byte & 0x80 ? 932 : 0);
  const std::size_t block = fuzz::block_of(in.two_bytes());
  const unsigned num_choice = in.byte();
  std::string num;  // empty for none: strategies::run_linesift then passes no num
  if (num_choice < std::size(nums))
    num = nums[num_choice];
  else if (num_choice >= num_entries)
    num = fuzz::argument(in.bytes((num_choice - num_entries) % 13));
  const unsigned key_byte = in.byte();
  const std::string keyword = fuzz::argument(in.bytes((key_byte & 0x7F) % 17));
  const unsigned flags = in.byte();
  std::string body;
  for (const char c : in.rest()) {
    body += c;
    if (flags & 2) body += '\0';
  }
  std::string file = flags & 1 ? "\xFF\xFE" : "";
  for (unsigned copies = 1 + (flags >> 3); copies > 0 && file.size() < 12000; --copies)
    file += body;
  // Lines read each in its own encoding, as in a UTF-8 locale of Japanese.
  const bool per_line = flags & 4;
  const os::FileEncoding encoding = per_line ? strategies::japanese_lines : os::FileEncoding{};
  const model::Answer want = per_line
                                 ? strategies::model_linesift_japanese(file, keyword, num, strategy)
                                 : model_answer(file, keyword, num, strategy, rule);
  // The file grows past its first two bytes, which linesift reads before the reader starts.
  const bool grows = (key_byte & 0x80) && file.size() > 3;
  const std::size_t grows_at = std::max<std::size_t>(3, file.size() * 2 / 3);
  const model::Answer got =
      grows ? strategies::run_linesift({file.substr(0, grows_at), file.substr(grows_at)}, keyword,
                                       num, strategy, block, rule, encoding)
            : strategies::run_linesift(file, keyword, num, strategy, block, rule, encoding);
  // A num that is no number: the usage, and nothing read. The model has no messages.
  if (want.status == 2 && got.status == 2) return 0;
  if (got.out == want.out && got.status == want.status) return 0;

  std::fprintf(stderr, "linesift differs from the model: %s, block %zu%s%s%s\n", strategy.name,
               block, strategy_byte & 0x80 ? ", code page 932" : "",
               per_line ? ", lines in UTF-8, code page 932 or EUC-JP" : "",
               grows ? ", the file growing" : "");
  fuzz::print_field("keyword", keyword);
  if (!num.empty())
    fuzz::print_field("num", num);
  else
    std::fprintf(stderr, "  num: none\n");
  fuzz::print_field("file", file);
  std::fprintf(stderr, "  status: got %d, model %d\n", got.status, want.status);
  fuzz::print_field("output", got.out);
  fuzz::print_field("model's output", want.out);
  std::abort();
}
