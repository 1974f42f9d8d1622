// Win32 backend, the encoding of byte text: the code page $LINESIFT_ENCODING names, else UTF-8
// or the ANSI code page, line by line; keywords come as wide text and are converted into each.
// The system's own text is wide (UTF-16LE): no reading is in it, so that a console is given
// every line converted.
#include <windows.h>

#include <climits>
#include <string>

#include "os/os.h"
#include "text/code_pages.h"

namespace os {

const char* const encoding_variable = "LINESIFT_ENCODING";
const bool encodings_chosen = false;

namespace {

// Whether the code page is one of byte text: ASCII, line feeds included, as it is (not UTF-16,
// not EBCDIC, no shifts between character sets), so that a line ends at a line feed and a
// keyword's bytes stand in the text as they are.
bool byte_text_code_page(UINT code_page) {
  const std::string_view ascii = "\t\n\r !09AZaz~";
  wchar_t wide[16];
  const int units =
      MultiByteToWideChar(code_page, 0, ascii.data(), static_cast<int>(ascii.size()), wide, 16);
  if (units != static_cast<int>(ascii.size())) return false;
  for (std::size_t i = 0; i < ascii.size(); ++i)
    if (wide[i] != static_cast<wchar_t>(ascii[i])) return false;
  return true;
}

// Whether the system has the code page and the programs know how its characters are formed.
bool readable_code_page(unsigned code_page) {
  if (code_page == 0 || !IsValidCodePage(code_page) || !byte_text_code_page(code_page))
    return false;
  CPINFO info;
  if (!GetCPInfo(code_page, &info)) return false;
  return info.MaxCharSize == 1 || text::multibyte_code_page_known(code_page);
}

}  // namespace

FileEncoding file_encoding() {
  FileEncoding encoding{"UTF-16LE", {}, false, {}};
  const NativeString set = environment_variable(encoding_variable);
  if (!set.empty()) {
    encoding.set = to_code_page(set);
    const unsigned code_page = text::code_page_of_name(encoding.set);
    encoding.set_unknown = !readable_code_page(code_page);
    if (!encoding.set_unknown) encoding.set = text::codeset_of_code_page(code_page);
    return encoding;
  }
  // Where the ANSI code page is UTF-8, both readings are UTF-8.
  encoding.legacy = text::codeset_of_code_page(GetACP());
  return encoding;
}

Conversion convert_from_locale(std::string_view text, const char*, std::string& out) {
  out.assign(text);
  return Conversion::exact;
}

Conversion convert_keyword(NativeView keyword, const char* to, std::string& out) {
  out.clear();
  if (keyword.empty()) return Conversion::exact;
  const unsigned code_page = text::code_page_of_name(to);
  const int size = keyword.size() > INT_MAX ? INT_MAX : static_cast<int>(keyword.size());
  // UTF-8 and GB18030 have every character: only a surrogate without its pair fails. The
  // others say where a character had none of its own (no look-alike is taken).
  const bool every_character = code_page == CP_UTF8 || code_page == 54936;
  const DWORD flags = every_character ? WC_ERR_INVALID_CHARS : WC_NO_BEST_FIT_CHARS;
  BOOL defaulted = FALSE;
  BOOL* used_default = every_character ? nullptr : &defaulted;
  int bytes =
      WideCharToMultiByte(code_page, flags, keyword.data(), size, nullptr, 0, nullptr, used_default);
  if (bytes <= 0 && every_character) {
    // A surrogate without its pair: what the code page makes of it, as text that is none.
    bytes = WideCharToMultiByte(code_page, 0, keyword.data(), size, nullptr, 0, nullptr, nullptr);
    if (bytes <= 0) return Conversion::not_locale_text;
    out.resize(static_cast<std::size_t>(bytes));
    WideCharToMultiByte(code_page, 0, keyword.data(), size, out.data(), bytes, nullptr, nullptr);
    return Conversion::not_locale_text;
  }
  if (bytes <= 0) return Conversion::lacking;
  out.resize(static_cast<std::size_t>(bytes));
  WideCharToMultiByte(code_page, flags, keyword.data(), size, out.data(), bytes, nullptr,
                      used_default);
  return defaulted ? Conversion::lacking : Conversion::exact;
}

bool output_as_stored() {
  return !stdout_is_console();
}

}  // namespace os
