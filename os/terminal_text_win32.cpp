// Win32 backend, text for a terminal: the console, which shows wide text whole whatever its
// code page. Text in a code page (or UTF-16LE) is converted to UTF-16 with
// MultiByteToWideChar and written with WriteConsoleW.
#include <windows.h>

#include <climits>
#include <cstring>
#include <new>
#include <string>

#include "os/os.h"
#include "text/char_rule.h"
#include "text/code_pages.h"

namespace os {

bool stdout_is_terminal() {
  return stdout_is_console();
}

namespace {

constexpr UINT utf16_units = 0;  // the code page of a converter from UTF-16LE
constexpr wchar_t replacement = 0xFFFD;
// Longer than any character of any code page.
constexpr std::size_t carry_bytes = 8;

}  // namespace

struct TextConverter {
  UINT code_page;
  text::CharRule rule;  // how long the characters of the code page are
  char carry[carry_bytes];  // the start of a character that the last call cut off
  std::size_t carried = 0;
  std::string joined;   // the carried bytes and the call's, reused
  std::wstring wide;    // the text converted, reused
};

namespace {

bool high_surrogate(char16_t unit) {
  return unit >= 0xD800 && unit <= 0xDBFF;
}

bool low_surrogate(char16_t unit) {
  return unit >= 0xDC00 && unit <= 0xDFFF;
}

// The bytes of the character that begins at p, left bytes being there: more than left where
// the text ends inside it. A byte that begins no character counts as one.
std::size_t char_bytes(const TextConverter& c, const char* p, std::size_t left) {
  const unsigned char b = static_cast<unsigned char>(*p);
  if (c.code_page == CP_UTF8) {
    const std::size_t size = b >= 0xF5   ? 1
                             : b >= 0xF0 ? 4
                             : b >= 0xE0 ? 3
                             : b >= 0xC2 ? 2
                                         : 1;
    // Only continuation bytes go on with it: a lead byte followed by anything else is one
    // byte that begins no character.
    for (std::size_t i = 1; i < size && i < left; ++i)
      if ((static_cast<unsigned char>(p[i]) & 0xC0) != 0x80) return 1;
    return size;
  }
  switch (c.rule.form) {
    case text::CharForm::single:
      return 1;
    case text::CharForm::double_byte:
      return c.rule.lead.lead[b] ? 2 : 1;
    case text::CharForm::gb18030:
      if (!c.rule.lead.lead[b]) return 1;
      if (left < 2) return 2;  // the byte after the lead tells the length: at least 2
      return p[1] >= '0' && p[1] <= '9' ? 4 : 2;
    case text::CharForm::euc_jp:
    case text::CharForm::euc_tw:
      if (b == 0x8E) return c.rule.form == text::CharForm::euc_tw ? 4 : 2;
      if (b == 0x8F) return c.rule.form == text::CharForm::euc_jp ? 3 : 1;
      return b >= 0xA1 && b <= 0xFE ? 2 : 1;
  }
  return 1;
}

// The count of bytes of [p, p + size) up to the last whole character (or byte that begins
// none); the rest is the start of a character that the text cuts off.
std::size_t whole_characters(const TextConverter& c, const char* p, std::size_t size) {
  if (c.code_page == utf16_units) {
    std::size_t whole = size - size % 2;
    if (whole >= 2) {
      const auto last = static_cast<char16_t>(static_cast<unsigned char>(p[whole - 2]) |
                                              static_cast<unsigned char>(p[whole - 1]) << 8);
      if (high_surrogate(last)) whole -= 2;
    }
    return whole;
  }
  if (c.code_page != CP_UTF8 && !text::checks_characters(c.rule)) return size;
  std::size_t at = 0;
  while (at < size) {
    const std::size_t bytes = char_bytes(c, p + at, size - at);
    if (bytes > size - at) return at;
    at += bytes;
  }
  return size;
}

void append_wide(std::string& out, const wchar_t* units, std::size_t count) {
  out.append(reinterpret_cast<const char*>(units), count * sizeof(wchar_t));
}

// UTF-16LE units as they are, a surrogate without its pair as the replacement.
void convert_units(const char* p, std::size_t size, std::string& out) {
  const std::size_t count = size / 2;
  for (std::size_t i = 0; i < count; ++i) {
    wchar_t unit = static_cast<wchar_t>(static_cast<unsigned char>(p[2 * i]) |
                                        static_cast<unsigned char>(p[2 * i + 1]) << 8);
    if (high_surrogate(static_cast<char16_t>(unit))) {
      const wchar_t next = i + 1 < count
                               ? static_cast<wchar_t>(static_cast<unsigned char>(p[2 * i + 2]) |
                                                      static_cast<unsigned char>(p[2 * i + 3]) << 8)
                               : 0;
      if (low_surrogate(static_cast<char16_t>(next))) {
        const wchar_t pair[2] = {unit, next};
        append_wide(out, pair, 2);
        ++i;
        continue;
      }
      unit = replacement;
    } else if (low_surrogate(static_cast<char16_t>(unit))) {
      unit = replacement;
    }
    append_wide(out, &unit, 1);
  }
  if (size % 2 != 0) append_wide(out, &replacement, 1);
}

// Converts [p, p + size) with MultiByteToWideChar; false where a byte begins no character
// (nothing appended then).
bool convert_strictly(TextConverter& c, const char* p, std::size_t size, std::string& out) {
  const int bytes = static_cast<int>(size);
  const int units = MultiByteToWideChar(c.code_page, MB_ERR_INVALID_CHARS, p, bytes, nullptr, 0);
  if (units <= 0) return false;
  c.wide.resize(static_cast<std::size_t>(units));
  MultiByteToWideChar(c.code_page, MB_ERR_INVALID_CHARS, p, bytes, c.wide.data(), units);
  append_wide(out, c.wide.data(), c.wide.size());
  return true;
}

// Text of the code page in pieces that the conversion takes whole; where one holds a byte that
// begins no character, character by character, the replacement for each such byte.
void convert_code_page(TextConverter& c, const char* p, std::size_t size, std::string& out) {
  constexpr std::size_t piece = 1 << 20;
  while (size > 0) {
    std::size_t take = size;
    if (take > piece) take = whole_characters(c, p, piece);
    if (take == 0) take = size < piece ? size : piece;
    if (!convert_strictly(c, p, take, out)) {
      for (std::size_t at = 0; at < take;) {
        std::size_t bytes = char_bytes(c, p + at, take - at);
        if (bytes > take - at) bytes = take - at;
        if (convert_strictly(c, p + at, bytes, out)) {
          at += bytes;
        } else {
          append_wide(out, &replacement, 1);
          ++at;  // the next byte may begin a character
        }
      }
    }
    p += take;
    size -= take;
  }
}

void convert_whole(TextConverter& c, const char* p, std::size_t size, std::string& out) {
  if (size == 0) return;
  if (c.code_page == utf16_units) return convert_units(p, size, out);
  convert_code_page(c, p, size, out);
}

}  // namespace

TextConverter* open_terminal_converter(const char* from) {
  UINT code_page = utf16_units;
  if (!text::same_codeset(from, "UTF-16LE")) {
    code_page = text::code_page_of_name(from);
    if (code_page == 0 || !IsValidCodePage(code_page)) return nullptr;
  }
  TextConverter* c = new (std::nothrow) TextConverter;
  if (!c) return nullptr;
  c->code_page = code_page;
  c->rule = text::rule_of_codeset(text::codeset_of_code_page(code_page));
  return c;
}

void convert_for_terminal(TextConverter* c, std::string_view in, bool at_end, std::string& out) {
  std::string_view text = in;
  if (c->carried > 0) {
    c->joined.assign(c->carry, c->carried);
    c->joined.append(in);
    text = c->joined;
  }
  const std::size_t whole = whole_characters(*c, text.data(), text.size());
  convert_whole(*c, text.data(), whole, out);
  c->carried = text.size() - whole;  // at most a character's bytes less one
  if (c->carried > 0) std::memmove(c->carry, text.data() + whole, c->carried);
  if (at_end && c->carried > 0) {
    append_wide(out, &replacement, 1);
    c->carried = 0;
  }
}

void close_terminal_converter(TextConverter* c) {
  delete c;
}

}  // namespace os
