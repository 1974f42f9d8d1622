// The command that hitjump starts in the Windows end-to-end tests: writes its wide arguments
// in UTF-8, each in brackets, to record.out beside itself (wherever argument 0 points),
// through a temporary name so that a reader never sees half of it. Built with -municode:
// wmain has the arguments as wide text, whatever the ANSI code page lacks.
#include <windows.h>

#include <cstdio>
#include <string>

namespace {

// UTF-16 units to UTF-8; a surrogate without its pair becomes U+FFFD.
std::string utf8(const wchar_t* text) {
  std::string out;
  for (const wchar_t* p = text; *p; ++p) {
    char32_t c = static_cast<char16_t>(*p);
    if (c >= 0xD800 && c <= 0xDBFF && p[1] >= 0xDC00 && p[1] <= 0xDFFF) {
      c = 0x10000 + ((c - 0xD800) << 10) + (static_cast<char16_t>(p[1]) - 0xDC00);
      ++p;
    } else if (c >= 0xD800 && c <= 0xDFFF) {
      c = 0xFFFD;
    }
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else if (c < 0x800) {
      out += static_cast<char>(0xC0 | (c >> 6));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
      out += static_cast<char>(0xE0 | (c >> 12));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | (c >> 18));
      out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return out;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  std::wstring dir(32768, L'\0');
  dir.resize(GetModuleFileNameW(nullptr, dir.data(), 32768));
  const std::size_t cut = dir.find_last_of(L"\\/");
  dir.resize(cut == std::wstring::npos ? 0 : cut + 1);
  const std::wstring temporary = dir + L"record.tmp";
  std::FILE* out = _wfopen(temporary.c_str(), L"wb");
  if (!out) return 1;
  for (int i = 1; i < argc; ++i) {
    std::fputc('[', out);
    std::fputs(utf8(argv[i]).c_str(), out);
    std::fputc(']', out);
  }
  std::fclose(out);
  return _wrename(temporary.c_str(), (dir + L"record.out").c_str()) == 0 ? 0 : 1;
}
