// Text shown on a terminal of UTF-8 (the C locale's, as the programs take it): the system
// layer's converter, which decodes character sets of single bytes and pairs through a table
// filled a lead byte at a time as the text holds it, against the C library's decoding a
// character at a time (model::decoded_one_by_one).
// The input, front to back:
//   byte 0      the character set: an entry of sets below, modulo their count
//   bytes 1-2   where the text is cut into the converter's two calls, modulo its length + 1
//   the rest    the text
// A difference prints the inputs in hex and aborts.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <string>

#include "fuzz_input.h"
#include "model.h"
#include "os/os.h"

namespace {

// Sets of pairs, and EUC-JP and GB18030, whose longer characters leave the table for iconv.
constexpr const char* sets[] = {"CP932", "CP936", "CP949", "CP950", "EUC-JP", "GB18030"};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::Input in{reinterpret_cast<const char*>(data), size};
  const char* from = sets[in.byte() % std::size(sets)];
  const unsigned cut_choice = in.two_bytes();
  const std::string_view text = in.rest();
  const std::size_t cut = cut_choice % (text.size() + 1);
  os::TextConverter* converter = os::open_terminal_converter(from);
  if (!converter) return 0;  // a C library without that converter
  std::string shown;
  os::convert_for_terminal(converter, text.substr(0, cut), false, shown);
  os::convert_for_terminal(converter, text.substr(cut), true, shown);
  os::close_terminal_converter(converter);
  if (shown != model::decoded_one_by_one(from, text)) {
    std::fprintf(stderr, "%s, cut at %zu\n", from, cut);
    fuzz::print_field("text", text);
    fuzz::print_field("shown", shown);
    std::fprintf(stderr, "the converter differs from the C library's decoding\n");
    std::abort();
  }
  return 0;
}
