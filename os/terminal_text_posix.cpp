// POSIX backend, text for a terminal: the terminal shows the bytes of the locale's character
// set, and text in another set is converted to it with the C library's iconv.
#include <iconv.h>
#include <langinfo.h>
#include <strings.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <new>

#include "os/os.h"
#include "os/pair_table_posix.h"
#include "text/pair_table.h"

namespace os {

bool stdout_is_terminal() {
  return ::isatty(1) == 1;
}

namespace {

const iconv_t no_iconv = reinterpret_cast<iconv_t>(-1);
constexpr std::size_t iconv_failed = static_cast<std::size_t>(-1);

// Code points are passed from one conversion to the next as UTF-32LE: four bytes each, so
// that a character the terminal's set lacks is skipped whole.
constexpr char code_points[] = "UTF-32LE";
constexpr std::size_t point_bytes = 4;
// Longer than any character of any character set iconv reads.
constexpr std::size_t carry_bytes = 32;

// The character set the terminal shows: the locale's. The C and POSIX locales report ASCII
// ("ANSI_X3.4-1968"), which shows little; the programs take UTF-8 there, as for keywords.
const char* terminal_codeset() {
  const char* codeset = nl_langinfo(CODESET);
  if (MB_CUR_MAX == 1 && std::strstr(codeset, "ANSI") != nullptr) return "UTF-8";
  return codeset;
}

// The bytes of the smallest unit of text in a character set: two for UTF-16 (and UCS-2),
// four for UTF-32 (and UCS-4), one for every byte set.
std::size_t unit_bytes_of(const char* codeset) {
  if (strncasecmp(codeset, "UTF-16", 6) == 0 || strncasecmp(codeset, "UCS-2", 5) == 0) return 2;
  if (strncasecmp(codeset, "UTF-32", 6) == 0 || strncasecmp(codeset, "UCS-4", 5) == 0) return 4;
  return 1;
}

void put_point(char* at, char32_t point) {
  for (std::size_t i = 0; i < point_bytes; ++i) at[i] = static_cast<char>(point >> (8 * i));
}

}  // namespace

bool write_terminal(std::string_view text, Error& error) {
  return write_stdout(text, error);
}

// Text from a character set to the terminal's, in two steps: the text to code points
// (decode), then the code points to the terminal's set (encode). A unit that is no character
// fails in the first, a character that the terminal's set lacks in the second: each is shown
// as the replacement.
struct TextConverter {
  iconv_t decode;
  iconv_t encode;                 // none where decode gives UTF-8, the terminal's set
  text::PairTable* table;         // where decode gives UTF-8 from single bytes and pairs: what
                                  // it gives for each, looked up in place of calling it
  std::size_t replacement_size;   // of replacement, as decode gives it
  std::size_t unit;               // skipped where the text holds no character
  char replacement[point_bytes];  // U+FFFD, or '?' where the terminal's set has no U+FFFD
  char carry[carry_bytes];        // the start of a character that the last call cut off
  std::size_t carried = 0;
  // Decoded (code points, or UTF-8 where decode gives it), waiting to be encoded: room for
  // many lines, as each call of iconv costs some microseconds whatever it converts.
  char points[64 * 1024];
  std::size_t points_used = 0;
};

namespace {

// Appends one code point in the terminal's set; false where the set lacks it.
bool encode_point(iconv_t encode, const char* point, std::string& out) {
  char copy[point_bytes];
  std::memcpy(copy, point, point_bytes);
  char* in = copy;
  std::size_t in_left = point_bytes;
  char shown[16];
  char* to = shown;
  std::size_t room = sizeof shown;
  if (::iconv(encode, &in, &in_left, &to, &room) == iconv_failed) return false;
  out.append(shown, static_cast<std::size_t>(to - shown));
  return true;
}

// Appends the code points of [p, p + size) in the terminal's set, the replacement in place
// of each that the set lacks.
void encode(TextConverter& c, const char* p, std::size_t size, std::string& out) {
  char* in = const_cast<char*>(p);
  while (size > 0) {
    const std::size_t old = out.size();
    out.resize(old + size + 16);  // grows only where the capacity is short
    char* to = out.data() + old;
    std::size_t room = out.size() - old;
    const std::size_t done = ::iconv(c.encode, &in, &size, &to, &room);
    const int why = errno;
    out.resize(static_cast<std::size_t>(to - out.data()));
    if (done != iconv_failed || why == E2BIG) continue;
    // glibc reports a character the set lacks with EILSEQ (rather than as an irreversible
    // conversion to something else): the code point is skipped, the replacement put.
    const std::size_t skip = std::min(size, point_bytes);
    in += skip;
    size -= skip;
    if (!encode_point(c.encode, c.replacement, out)) out += '?';
  }
}

void encode_points(TextConverter& c, std::string& out) {
  if (c.encode == no_iconv)
    out.append(c.points, c.points_used);
  else
    encode(c, c.points, c.points_used, out);
  c.points_used = 0;
}

void add_replacement(TextConverter& c, std::string& out) {
  if (sizeof c.points - c.points_used < c.replacement_size) encode_points(c, out);
  std::memcpy(c.points + c.points_used, c.replacement, c.replacement_size);
  c.points_used += c.replacement_size;
}

// Decodes [p, p + size) into code points, encoding them as the buffer fills, the replacement
// in place of each unit that begins no character. Returns the count of bytes at the end that
// begin a character without ending it, left undecoded.
std::size_t decode(TextConverter& c, const char* p, std::size_t size, std::string& out) {
  if (c.table) {
    encode_points(c, out);  // what came before goes first
    for (;;) {
      const std::size_t left = text::decode_by_pair_table(*c.table, {p, size}, out);
      if (left < 2) return left;
      // A lead byte whose pairs are not in the table yet: they are filled in, and the text
      // decoded on from it; where they hold a character the table cannot, iconv decodes the
      // rest.
      p += size - left;
      size = left;
      if (!fill_pair_row(c.decode, *c.table, static_cast<unsigned char>(*p))) {
        delete c.table;
        c.table = nullptr;
        break;
      }
    }
  }
  char* in = const_cast<char*>(p);
  while (size > 0) {
    char* to = c.points + c.points_used;
    std::size_t room = sizeof c.points - c.points_used;
    const std::size_t done = ::iconv(c.decode, &in, &size, &to, &room);
    const int why = errno;
    c.points_used = static_cast<std::size_t>(to - c.points);
    if (done != iconv_failed) break;
    if (why == E2BIG) {
      encode_points(c, out);
    } else if (why == EINVAL) {
      return size;
    } else {
      add_replacement(c, out);
      const std::size_t skip = std::min(size, c.unit);
      in += skip;
      size -= skip;
    }
  }
  return 0;
}

// Takes bytes up to the end of the character that the last call cut off, joined to the ones
// it kept. Returns the bytes of in left to decode.
std::string_view finish_carried(TextConverter& c, std::string_view in, std::string& out) {
  while (c.carried > 0 && !in.empty()) {
    char joined[2 * carry_bytes];
    const std::size_t take = std::min(in.size(), sizeof joined - c.carried);
    std::memcpy(joined, c.carry, c.carried);
    std::memcpy(joined + c.carried, in.data(), take);
    const std::size_t total = c.carried + take;
    const std::size_t consumed = total - decode(c, joined, total, out);
    if (consumed >= c.carried) {
      in.remove_prefix(consumed - c.carried);
      c.carried = 0;
      break;
    }
    if (take < in.size() || total - consumed > carry_bytes) {
      // No character is this long: the first unit begins none.
      add_replacement(c, out);
      const std::size_t skip = std::min(c.unit, c.carried);
      std::memmove(c.carry, c.carry + skip, c.carried - skip);
      c.carried -= skip;
      continue;
    }
    // All of in joined the character, which is still cut off.
    std::memcpy(c.carry, joined + consumed, total - consumed);
    c.carried = total - consumed;
    in = {};
  }
  return in;
}

}  // namespace

namespace {

// A terminal of UTF-8 has every character: the text is decoded to it in one step, each unit
// that begins no character shown as U+FFFD; from a set of single bytes and pairs through a
// table of each.
TextConverter* open_utf8_converter(const char* from) {
  const iconv_t decode = ::iconv_open("UTF-8", from);
  if (decode == no_iconv) return nullptr;
  TextConverter* c = new (std::nothrow) TextConverter;
  if (!c) {
    ::iconv_close(decode);
    return nullptr;
  }
  c->decode = decode;
  c->encode = no_iconv;
  c->unit = unit_bytes_of(from);
  std::memcpy(c->replacement, "\xEF\xBF\xBD", 3);
  c->replacement_size = 3;
  c->table = c->unit == 1 ? new (std::nothrow) text::PairTable : nullptr;
  if (c->table && !fill_single_bytes(decode, *c->table)) {
    delete c->table;
    c->table = nullptr;
  }
  return c;
}

}  // namespace

TextConverter* open_terminal_converter(const char* from) {
  const char* to = terminal_codeset();
  if (strcasecmp(to, "UTF-8") == 0) return open_utf8_converter(from);
  const iconv_t decode = ::iconv_open(code_points, from);
  if (decode == no_iconv) return nullptr;
  const iconv_t encode = ::iconv_open(to, code_points);
  if (encode == no_iconv) {
    ::iconv_close(decode);
    return nullptr;
  }
  TextConverter* c = new (std::nothrow) TextConverter;
  if (!c) {
    ::iconv_close(decode);
    ::iconv_close(encode);
    return nullptr;
  }
  c->decode = decode;
  c->encode = encode;
  c->table = nullptr;
  c->unit = unit_bytes_of(from);
  // U+FFFD where the terminal's set has it.
  put_point(c->replacement, U'\uFFFD');
  c->replacement_size = point_bytes;
  std::string shown;
  if (!encode_point(encode, c->replacement, shown)) put_point(c->replacement, U'?');
  ::iconv(encode, nullptr, nullptr, nullptr, nullptr);
  return c;
}

void convert_for_terminal(TextConverter* c, std::string_view in, bool at_end, std::string& out) {
  in = finish_carried(*c, in, out);
  std::size_t left = in.empty() ? 0 : decode(*c, in.data(), in.size(), out);
  while (left > carry_bytes) {
    // No character is this long: the first unit begins none.
    add_replacement(*c, out);
    const std::size_t skip = std::min(c->unit, left);
    left -= skip;
    const std::string_view rest = in.substr(in.size() - left);
    left = decode(*c, rest.data(), rest.size(), out);
  }
  if (left > 0) {
    std::memcpy(c->carry, in.data() + in.size() - left, left);
    c->carried = left;
  }
  if (at_end && c->carried > 0) {
    add_replacement(*c, out);
    c->carried = 0;
  }
  encode_points(*c, out);
  if (!at_end) return;
  // The end of the text: both steps start afresh, the terminal's set back in its first state.
  ::iconv(c->decode, nullptr, nullptr, nullptr, nullptr);
  if (c->encode == no_iconv) return;
  char tail[16];
  char* to = tail;
  std::size_t room = sizeof tail;
  ::iconv(c->encode, nullptr, nullptr, &to, &room);
  out.append(tail, static_cast<std::size_t>(to - tail));
}

void close_terminal_converter(TextConverter* c) {
  if (!c) return;
  ::iconv_close(c->decode);
  if (c->encode != no_iconv) ::iconv_close(c->encode);
  delete c->table;
  delete c;
}

}  // namespace os
