// hitjump's routines against plain versions of their rules. Byte 0 chooses the check (its
// value modulo 5); the rest of the input is laid out as each check says. A difference
// prints the inputs in hex and aborts.
#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_input.h"
#include "model.h"
#include "os/os.h"
#include "strategies.h"
#include "text/char_search.h"
#include "text/checksum.h"
#include "text/command_line.h"
#include "text/line_encoding.h"
#include "text/search.h"
#include "text/text_stream.h"

namespace {

// Single-byte text first, then the double-byte code pages.
constexpr unsigned code_pages[] = {0, 932, 936, 949, 950, 1361};

[[noreturn]] void differs(const char* what, const std::string& where) {
  std::fprintf(stderr, "%s differs from the plain rule (%s)\n", what, where.c_str());
  std::abort();
}

std::string code_page(unsigned cp) {
  return "code page " + std::to_string(cp);
}

const char* const kernel_names[] = {"portable kernel", "SSE2 kernel", "AVX2 kernel"};

// 1. The line that hitjump finds, through one read strategy at one block size.
//    byte 1: the strategy; bytes 2-3: the block size; byte 4: the code page, or (past them)
//    byte text read as in a Japanese UTF-8 locale, in UTF-8 or code page 932 as the file's
//    first bytes above 0x7F decide (the line must be the model's under one of the two); byte 5: the
//    keyword's length (0 to 16), then its bytes, cut at a zero byte (read as UTF-8 for a
//    UTF-16LE file); byte after: how many times more (0 to 63) the rest is written while the
//    file is under 8000 bytes, for long lines and lines that cross many blocks from a short
//    input; the rest: the file (UTF-16LE when it begins with FF FE).
void check_find_line(fuzz::Input in) {
  const strategies::Strategy& strategy = fuzz::strategy_of(in.byte());
  const std::size_t block = fuzz::block_of(in.two_bytes());
  const unsigned choice = in.byte() % (std::size(code_pages) + 1);
  const bool guessed = choice == std::size(code_pages);
  const unsigned cp = guessed ? 0 : code_pages[choice];
  const std::string keyword = fuzz::argument(in.bytes(in.byte() % 17));
  const unsigned copies = 1 + in.byte() % 64;
  const std::string_view rest = in.rest();
  std::string file;
  for (unsigned i = 0; i < copies && file.size() < 8000; ++i) file += rest;
  const text::CharRule rule = text::rule_of_code_page(cp);
  // Lines read each in its own encoding, as in a UTF-8 locale of Japanese.
  const std::int64_t want = guessed ? strategies::model_find_line_japanese(file, keyword, strategy)
                                    : strategies::model_find_line(file, keyword, rule, strategy);
  const os::FileEncoding encoding = guessed ? strategies::japanese_lines : os::FileEncoding{};
  const std::int64_t got =
      strategies::run_find_line(file, keyword, rule, strategy, block, encoding);
  if (got == want) return;
  std::fprintf(stderr, "find_line: %s, block %zu: line %" PRId64 ", model %" PRId64 "\n",
               strategy.name, block, got, want);
  fuzz::print_field("keyword", keyword);
  fuzz::print_field("file", file);
  differs("find_line", guessed ? "lines in UTF-8, code page 932 or EUC-JP" : code_page(cp));
}

// The positions where characters begin, one by one from the start.
std::vector<bool> char_starts(std::string_view text, const text::LeadBytes& lead) {
  std::vector<bool> starts(text.size());
  for (std::size_t i = 0; i < text.size();) {
    starts[i] = true;
    i += lead.lead[static_cast<unsigned char>(text[i])] && i + 1 < text.size() ? 2 : 1;
  }
  return starts;
}

std::size_t naive_rfind_any(std::string_view text, std::string_view chars,
                            const text::LeadBytes& lead) {
  const std::vector<bool> starts = char_starts(text, lead);
  for (std::size_t i = text.size(); i-- > 0;)
    if (starts[i] && chars.find(text[i]) != std::string_view::npos) return i;
  return std::string_view::npos;
}

// 2. Character-aware searches under every code page.
//    byte 1: the key's length (0 to 8), then its bytes; byte after: how many bytes (0 to 3)
//    mbs_rfind_any looks for, then those bytes; the rest: the text.
void check_mbs(fuzz::Input in) {
  const std::string_view key = in.bytes(in.byte() % 9);
  const std::string_view chars = in.bytes(in.byte() % 4);
  const std::string_view text = in.rest();
  for (const unsigned cp : code_pages) {
    const text::LeadBytes lead = text::lead_bytes_of_code_page(cp);
    if (text::mbs_find(text, key, lead) !=
        model::find_at_boundary(std::string(text), std::string(key), text::rule_of_code_page(cp)))
      differs("mbs_find", code_page(cp));
    if (text::mbs_rfind_any(text, chars, lead) != naive_rfind_any(text, chars, lead))
      differs("mbs_rfind_any", code_page(cp));
    for (const char c : chars)
      if (text::mbs_rfind(text, c, lead) != naive_rfind_any(text, std::string_view(&c, 1), lead))
        differs("mbs_rfind", code_page(cp));
  }
}

// The words that POSIX starts, plainly: each placeholder of the template, found as expand
// finds it, becomes a byte of its own that the template does not hold and that the splitting
// rules read as an ordinary character; the template is split, and in its words each such byte
// becomes what it stands for. nullopt when the template leaves no three such bytes.
std::optional<std::vector<std::string>> plain_command_words(std::string_view pattern,
                                                            std::string_view path,
                                                            const std::string& number,
                                                            const text::LeadBytes& lead) {
  std::string marks;
  for (unsigned b = 1; b < 0x80 && marks.size() < 3; ++b) {
    const char c = static_cast<char>(b);
    if (std::string_view(" \t\r\n\"\\%").find(c) == std::string_view::npos && !lead.lead[b] &&
        pattern.find(c) == std::string_view::npos)
      marks += c;
  }
  if (marks.size() < 3) return std::nullopt;
  std::string marked;
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    const std::size_t kind = i + 1 < pattern.size() && pattern[i] == '%'
                                 ? std::string_view("sd%").find(pattern[i + 1])
                                 : std::string_view::npos;
    if (kind == std::string_view::npos) {
      marked += pattern[i];
    } else {
      marked += marks[kind];
      ++i;
    }
  }
  std::vector<std::string> words = text::split_command_line(marked, text::double_byte_rule(lead));
  for (std::string& word : words) {
    std::string filled;
    for (const char c : word) {
      if (c == marks[0])
        filled += path;
      else if (c == marks[1])
        filled += number;
      else if (c == marks[2])
        filled += '%';
      else
        filled += c;
    }
    word = filled;
  }
  return words;
}

// 3. The command template filled in, into a buffer of exactly command_limit + 1 bytes on the
//    heap, where the address sanitizer sees a byte written past it; and the words that POSIX
//    starts, the template's words with the path and the line filled in, under every code page.
//    bytes 1-2: the template's length (modulo 1400), then its bytes; bytes after: the path's
//    length (modulo 1400), then its bytes; 8 bytes after: the line number.
void check_expand(fuzz::Input in) {
  const std::string_view pattern = in.bytes(in.two_bytes() % 1400);
  const std::string_view path = in.bytes(in.two_bytes() % 1400);
  std::uint64_t bits = 0;
  for (int i = 0; i < 8; ++i) bits |= static_cast<std::uint64_t>(in.byte()) << (8 * i);
  const auto line = static_cast<std::int64_t>(bits);

  char number[32];
  std::snprintf(number, sizeof number, "%" PRId64, line);
  std::string want;
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    const char next = i + 1 < pattern.size() ? pattern[i + 1] : '\0';
    if (pattern[i] == '%' && next == 's') {
      want += path, ++i;
    } else if (pattern[i] == '%' && next == 'd') {
      want += number, ++i;
    } else if (pattern[i] == '%' && next == '%') {
      want += '%', ++i;
    } else {
      want += pattern[i];
    }
  }

  const auto print_inputs = [&] {
    fuzz::print_field("template", pattern);
    fuzz::print_field("path", path);
    std::fprintf(stderr, "  line %" PRId64 "\n", line);
  };
  const auto buffer = std::make_unique<char[][text::command_limit + 1]>(1);
  const std::optional<std::string_view> got = text::expand(pattern, path, line, buffer[0]);
  const bool fits = want.size() <= text::command_limit;
  if (got.has_value() != fits ||
      (fits && (*got != want || got->data() != buffer[0] || buffer[0][want.size()] != '\0'))) {
    print_inputs();
    fuzz::print_field("expected", want);
    if (got) fuzz::print_field("command", *got);
    differs("expand", "limit " + std::to_string(text::command_limit));
  }

  for (const unsigned cp : code_pages) {
    const text::LeadBytes lead = text::lead_bytes_of_code_page(cp);
    const auto want_words = plain_command_words(pattern, path, number, lead);
    if (!want_words) continue;
    const std::vector<std::string> words =
        text::command_words(pattern, path, line, text::double_byte_rule(lead));
    if (words == *want_words) continue;
    print_inputs();
    for (const std::string& word : *want_words) fuzz::print_field("expected word", word);
    for (const std::string& word : words) fuzz::print_field("word", word);
    differs("command_words", code_page(cp));
  }
}

// A word whose last character is a lead byte alone: no quoting carries it, since the byte
// that closes the quotes after it would read as its second byte.
bool ends_in_lone_lead(const std::string& word, const text::LeadBytes& lead) {
  std::size_t last = 0;
  for (std::size_t i = 0; i < word.size(); i += text::char_length(word, i, lead)) last = i;
  return !word.empty() && last == word.size() - 1 &&
         lead.lead[static_cast<unsigned char>(word.back())];
}

// 4. A command line split into words, joined, and split again gives the same words, under
//    every code page. The rest of the input is the line.
void check_split(fuzz::Input in) {
  const std::string_view line = in.rest();
  for (const unsigned cp : code_pages) {
    const text::LeadBytes lead = text::lead_bytes_of_code_page(cp);
    const text::CharRule rule = text::double_byte_rule(lead);
    const std::vector<std::string> words = text::split_command_line(line, rule);
    bool carried = true;
    for (const std::string& word : words) carried = carried && !ends_in_lone_lead(word, lead);
    if (!carried) continue;
    const std::string joined = model::join_command_line(words, lead);
    if (text::split_command_line(joined, rule) == words) continue;
    fuzz::print_field("line", line);
    fuzz::print_field("joined", joined);
    for (const std::string& word : words) fuzz::print_field("word", word);
    differs("split_command_line(join_command_line(words))", code_page(cp));
  }
}

std::size_t naive_find(std::string_view text, std::string_view key) {
  for (std::size_t i = 0; i + key.size() <= text.size(); ++i)
    if (text.compare(i, key.size(), key) == 0) return i;
  return std::string_view::npos;
}

// The pieces that end in text (a piece ends at a line feed or after piece_bytes bytes), and
// where the unfinished one starts.
std::size_t naive_count_pieces(std::string_view text, std::size_t piece_bytes,
                               std::int64_t& pieces) {
  std::size_t at = 0;
  for (;;) {
    const std::string_view rest = text.substr(at, piece_bytes);
    const std::size_t lf = rest.find('\n');
    if (lf == std::string_view::npos && rest.size() < piece_bytes) return at;
    at += lf == std::string_view::npos ? piece_bytes : lf + 1;
    ++pieces;
  }
}

// The text-stream rules with a kernel: reading text in two reads split at split, against the
// plain model; and writing it, a CR in front of every LF.
void check_text_stream(std::string_view text, std::size_t split, text::Kernel kind) {
  text::TextStreamState state;
  std::string read(text);
  bool cr_first = false;
  bool cr_second = false;
  const std::size_t first = text::translate_text(state, read.data(), split, cr_first, kind);
  std::string translated = (cr_first ? "\r" : "") + read.substr(0, first);
  const std::size_t second =
      text::translate_text(state, read.data() + split, read.size() - split, cr_second, kind);
  translated += (cr_second ? "\r" : "") + read.substr(split, second);
  if (text::finish_text(state)) translated += '\r';
  if (translated != model::through_text_stream(std::string(text))) {
    std::fprintf(stderr, "split at %zu\n", split);
    fuzz::print_field("text", text);
    differs("translate_text", kernel_names[static_cast<int>(kind)]);
  }
  std::string written(text::written_text_room(text.size()), '\0');
  written.resize(text::written_text(text.data(), text.size(), written.data(), kind));
  if (written != model::written_to_text_stream(text)) {
    fuzz::print_field("text", text);
    differs("written_text", kernel_names[static_cast<int>(kind)]);
  }
  std::string kept(text::written_text_room(text.size()), '\0');
  kept.resize(text::written_kept_text(text.data(), text.size(), kept.data(), false, kind));
  if (kept != model::written_kept_text(text, false)) {
    fuzz::print_field("text", text);
    differs("written_kept_text", kernel_names[static_cast<int>(kind)]);
  }
  std::string copied(text.size(), '\0');
  text::copy_run(copied.data(), text.data(), text.size(), kind);
  if (copied != text) {
    fuzz::print_field("text", text);
    differs("copy_run", kernel_names[static_cast<int>(kind)]);
  }
}

// 5. The keyword search, the piece count and the byte searches forward and backward with
//    each vector kernel, the portable one too; the search of a UTF-16 unit forward and
//    backward; the text-stream rules of reading (in two reads, split at the piece size)
//    and of writing; where UTF-8 ends and the first line that may be EUC-JP; and the
//    checksum (in two parts, split at the piece size).
//    byte 1: the key's length (0 to 39), then its bytes; a byte: the length of a sample of
//    text (0 to 255), then its bytes, from which the search's plan picks the bytes to look
//    for; two bytes: the piece size (1023 mostly, else 1 to 4200); the rest: the text.
// Where UTF-8 ends, and the first line that may be EUC-JP, by each kernel as by the plain
// check: on the text, and on its valid start said over and over (long enough for the vector
// check's blocks) before the rest.
void check_utf8(std::string_view text, text::Kernel kind) {
  const char* plain_end =
      text::utf8_valid_end(text.data(), text.data() + text.size(), text::Kernel::portable);
  const std::string_view valid = text.substr(0, static_cast<std::size_t>(plain_end - text.data()));
  std::string longer;
  while (!valid.empty() && longer.size() < 300) longer += valid;
  longer += text.substr(valid.size());
  for (const std::string_view bytes : {text, std::string_view(longer)}) {
    const char* want =
        text::utf8_valid_end(bytes.data(), bytes.data() + bytes.size(), text::Kernel::portable);
    if (text::utf8_valid_end(bytes.data(), bytes.data() + bytes.size(), kind) != want) {
      fuzz::print_field("text", bytes);
      differs("utf8_valid_end", kernel_names[static_cast<int>(kind)]);
    }
    if (text::find_euc_jp_line(bytes.data(), bytes.data() + bytes.size(), kind) !=
        text::find_euc_jp_line(bytes.data(), bytes.data() + bytes.size(), text::Kernel::portable)) {
      fuzz::print_field("text", bytes);
      differs("find_euc_jp_line", kernel_names[static_cast<int>(kind)]);
    }
  }
}

// The checksum of the text added in two parts, split at split, by the kernels of kind: that
// of the whole text added by the plain loop.
void check_checksum(std::string_view text, std::size_t split, text::Kernel kind) {
  text::Checksum whole, parts;
  text::add_to_checksum(whole, text.data(), text.size(), text::Kernel::portable);
  text::add_to_checksum(parts, text.data(), split, kind);
  text::add_to_checksum(parts, text.data() + split, text.size() - split, kind);
  if (text::checksum_value(parts) != text::checksum_value(whole)) {
    std::fprintf(stderr, "split at %zu\n", split);
    fuzz::print_field("text", text);
    differs("add_to_checksum", kernel_names[static_cast<int>(kind)]);
  }
}

void check_kernels(fuzz::Input in) {
  const std::string_view key = in.bytes(in.byte() % 40);
  const std::string_view sample = in.bytes(in.byte());
  const text::KeyPlan plan = text::plan_key(key, sample);
  const unsigned piece_choice = in.two_bytes();
  const std::size_t piece_bytes = piece_choice < 0x8000 ? 1023 : 1 + piece_choice % 4200;
  const std::string_view text = in.rest();
  const char* begin = text.data();
  const char* end = begin + text.size();
  const std::size_t want_hit = naive_find(text, key);
  std::int64_t want_pieces = 0;
  const std::size_t want_rest = naive_count_pieces(text, piece_bytes, want_pieces);
  for (const text::Kernel kind : {text::Kernel::portable, text::Kernel::sse2, text::Kernel::avx2}) {
    const char* hit = text::find_bytes(begin, end, plan, kind);
    const bool found = want_hit != std::string_view::npos;
    if (found ? hit != begin + want_hit : hit != nullptr) {
      fuzz::print_field("key", key);
      fuzz::print_field("sample", sample);
      fuzz::print_field("text", text);
      differs("find_bytes", kernel_names[static_cast<int>(kind)]);
    }
    if (key.size() >= 2) {
      hit = text::find_pairs(begin, end, plan, kind);
      if (found ? hit != begin + want_hit : hit != nullptr) {
        fuzz::print_field("key", key);
        fuzz::print_field("sample", sample);
        fuzz::print_field("text", text);
        differs("find_pairs", kernel_names[static_cast<int>(kind)]);
      }
    }
    std::int64_t pieces = 0;
    const char* rest = text::count_pieces(begin, end, piece_bytes, pieces, kind);
    if (pieces != want_pieces || rest != begin + want_rest) {
      std::fprintf(stderr,
                   "piece size %zu: %" PRId64 " pieces, rest at %td; plainly %" PRId64
                   " pieces, rest at %zu\n",
                   piece_bytes, pieces, rest - begin, want_pieces, want_rest);
      fuzz::print_field("text", text);
      differs("count_pieces", kernel_names[static_cast<int>(kind)]);
    }
    // The last byte equal to the key's first (a line feed when the key is empty).
    const char wanted = key.empty() ? '\n' : key[0];
    const std::size_t want_last = text.rfind(wanted);
    const char* last = text::rfind_unit(begin, end, wanted, kind);
    if (want_last == std::string_view::npos ? last != nullptr : last != begin + want_last) {
      fuzz::print_field("text", text);
      differs("rfind_unit", kernel_names[static_cast<int>(kind)]);
    }
    // The first byte equal to it from the middle on.
    const std::size_t want_first_byte = text.find(wanted, text.size() / 2);
    const char* first_byte = text::find_unit(begin + text.size() / 2, end, wanted, kind);
    if (want_first_byte == std::string_view::npos ? first_byte != nullptr
                                                  : first_byte != begin + want_first_byte) {
      fuzz::print_field("text", text);
      differs("find_unit", kernel_names[static_cast<int>(kind)]);
    }
    check_text_stream(text, std::min(piece_bytes, text.size()), kind);
    check_utf8(text, kind);
    check_checksum(text, std::min(piece_bytes, text.size()), kind);
    // The same text as UTF-16 units: the first and the last unit equal to the first.
    std::u16string units(text.size() / 2, u'\0');
    if (!units.empty()) std::memcpy(units.data(), text.data(), 2 * units.size());
    if (!units.empty()) {
      const char16_t* first = units.data();
      const char16_t* units_end = first + units.size();
      const std::size_t want_first = units.find(units[0], units.size() / 2);
      const char16_t* found = text::find_unit(first + units.size() / 2, units_end, units[0], kind);
      const std::size_t want_unit_last = units.rfind(units[0]);
      const char16_t* found_last = text::rfind_unit(first + 1, units_end, units[0], kind);
      if ((want_first == std::u16string::npos ? found != nullptr : found != first + want_first) ||
          (want_unit_last == 0 ? found_last != nullptr : found_last != first + want_unit_last)) {
        fuzz::print_field("text", text);
        differs("find_unit or rfind_unit on UTF-16 units", kernel_names[static_cast<int>(kind)]);
      }
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::read_forced_block();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::Input in{reinterpret_cast<const char*>(data), size};
  constexpr void (*checks[])(fuzz::Input) = {check_find_line, check_mbs, check_expand, check_split,
                                             check_kernels};
  checks[in.byte() % std::size(checks)](in);
  return 0;
}
