// The floor of bench/run --windows: what only reading a file costs a Windows program, and
// with --write what reading it and writing it on to standard output costs.
//   read_floor PATH                  reads PATH to its end in 1 MiB pieces and writes nothing
//   read_floor --write PATH          writes each piece on to standard output as it is read
//   read_floor --write-bytes N PATH  writes N bytes in all, an even share of the front of each
//                                    piece as it is read: what a program whose output is N
//                                    bytes must write at least, spread over the file
//   read_floor --start PROGRAM PATH  reads PATH, then starts PROGRAM (with PATH as its argument)
//                                    and ends half a second later without waiting for it: the
//                                    floor of a program whose work ends in starting another
//                                    and pausing, as hitjump's does
//   read_floor --pause PATH          reads PATH and ends half a second later: the floor of a
//                                    program that only reads and then pauses before it ends,
//                                    as every way out of hitjump does
// Status 0 at the end of the file; 1 with a line on standard error when PATH cannot be
// opened or read, or standard output cannot be written; 2 with the usage for wrong arguments.
// Built with -municode: wmain has the wide arguments, so any file name opens.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cwchar>
#include <string>
#include <vector>

namespace {

// Text in the ANSI code page, a character it lacks as '?', for the messages.
std::string narrow(const wchar_t* text) {
  const int size = WideCharToMultiByte(CP_ACP, 0, text, -1, nullptr, 0, nullptr, nullptr);
  if (size <= 1) return {};
  std::string out(static_cast<std::size_t>(size), '\0');
  WideCharToMultiByte(CP_ACP, 0, text, -1, out.data(), size, nullptr, nullptr);
  out.resize(static_cast<std::size_t>(size) - 1);
  return out;
}

int fail(const char* what, const wchar_t* path) {
  const DWORD code = GetLastError();
  // The reason in English where the system has it, else in its own language.
  char reason[512] = "";
  const DWORD flags = FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS;
  if (!FormatMessageA(flags, nullptr, code, MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US), reason,
                      sizeof reason, nullptr)) {
    FormatMessageA(flags, nullptr, code, 0, reason, sizeof reason, nullptr);
  }
  std::string text(reason);
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ')) {
    text.pop_back();
  }
  std::fprintf(stderr, "read_floor: cannot %s %s: %s (error %lu)\n", what, narrow(path).c_str(),
               text.c_str(), static_cast<unsigned long>(code));
  return 1;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  const bool write_all = argc == 3 && std::wcscmp(argv[1], L"--write") == 0;
  const bool write_some = argc == 4 && std::wcscmp(argv[1], L"--write-bytes") == 0;
  const bool start_after = argc == 4 && std::wcscmp(argv[1], L"--start") == 0;
  const bool pause_after = argc == 3 && std::wcscmp(argv[1], L"--pause") == 0;
  wchar_t* number_end = nullptr;
  const unsigned long long write_bytes = write_some ? std::wcstoull(argv[2], &number_end, 10) : 0;
  if (argc != (write_all || pause_after ? 3 : write_some || start_after ? 4 : 2) ||
      (write_some && (number_end == argv[2] || *number_end != L'\0'))) {
    std::fputs("usage: read_floor [--write | --write-bytes N | --start PROGRAM | --pause] PATH\n",
               stderr);
    return 2;
  }
  const wchar_t* path = argv[argc - 1];
  const HANDLE file =
      CreateFileW(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                  nullptr, OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
  if (file == INVALID_HANDLE_VALUE) return fail("open", path);
  const HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
  std::vector<char> piece(1 << 20);
  // With --write-bytes: piece i writes share bytes, one more while i < extra.
  unsigned long long share = 0, extra = 0, index = 0;
  if (write_some) {
    LARGE_INTEGER size{};
    if (!GetFileSizeEx(file, &size)) return fail("find the size of", path);
    const unsigned long long pieces =
        (static_cast<unsigned long long>(size.QuadPart) + piece.size() - 1) / piece.size();
    share = pieces ? write_bytes / pieces : 0;
    extra = pieces ? write_bytes % pieces : 0;
  }
  for (;; ++index) {
    DWORD got = 0;
    if (!ReadFile(file, piece.data(), static_cast<DWORD>(piece.size()), &got, nullptr)) {
      return fail("read", path);
    }
    if (got == 0) break;
    DWORD size = 0;
    if (write_all) size = got;
    if (write_some) size = static_cast<DWORD>(std::min<unsigned long long>(got, share + (index < extra)));
    for (DWORD done = 0; done < size;) {
      DWORD wrote = 0;
      if (!WriteFile(out, piece.data() + done, size - done, &wrote, nullptr) || wrote == 0) {
        return fail("write on to standard output what was read from", path);
      }
      done += wrote;
    }
  }
  CloseHandle(file);
  if (start_after) {
    std::wstring command = L"\"" + std::wstring(argv[2]) + L"\" \"" + path + L"\"";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION started{};
    if (!CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                        &startup, &started)) {
      return fail("start a program with", path);
    }
    CloseHandle(started.hThread);
    CloseHandle(started.hProcess);
  }
  if (start_after || pause_after) Sleep(500);
  return 0;
}
