// Win32 backend. Files are read as stored through the Win32 API (the reader applies the
// text-stream rules); standard output is the C run-time's descriptor 1, a text stream
// until it is switched to binary. Arguments and paths are bytes of the ANSI code page.
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cstdio>
#include <cstring>

#include "os/os.h"

namespace os {

const bool text_streams_translate = true;
const std::string_view path_separators = "\\/";

struct File {
  HANDLE handle;
  FileFacts facts;
};

std::string describe(Error error) {
  char text[512] = "";
  FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                 static_cast<DWORD>(error.code), 0, text, sizeof text, nullptr);
  std::size_t n = std::strlen(text);
  while (n > 0 && (text[n - 1] == '\n' || text[n - 1] == '\r' || text[n - 1] == ' ')) --n;
  return std::string(text, n);
}

Error out_of_memory() {
  return {ERROR_NOT_ENOUGH_MEMORY};
}

namespace {

Error last_error() {
  return {GetLastError()};
}

std::uint64_t size_of(HANDLE handle) {
  LARGE_INTEGER size;
  return GetFileSizeEx(handle, &size) ? static_cast<std::uint64_t>(size.QuadPart) : 0;
}

DWORD clamp_read(std::size_t size) {
  return size > 0x40000000 ? 0x40000000 : static_cast<DWORD>(size);
}

}  // namespace

File* open_file(const char* path, Error& error) {
  // Other processes keep every access: a log that is still being written can be read.
  const HANDLE handle = CreateFileA(
      path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
      OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    error = last_error();
    return nullptr;
  }
  const bool disk = GetFileType(handle) == FILE_TYPE_DISK;
  File* file = new (std::nothrow) File{handle, {disk, disk, disk ? size_of(handle) : 0}};
  if (!file) {
    error = out_of_memory();
    CloseHandle(handle);
  }
  return file;
}

FileFacts file_facts(File* file) {
  if (file->facts.regular) file->facts.size = size_of(file->handle);
  return file->facts;
}

std::ptrdiff_t read(File* file, std::span<char> data, Error& error) {
  DWORD got = 0;
  if (ReadFile(file->handle, data.data(), clamp_read(data.size()), &got, nullptr)) return got;
  // A pipe whose writer has closed it has ended.
  if (GetLastError() == ERROR_BROKEN_PIPE || GetLastError() == ERROR_HANDLE_EOF) return 0;
  error = last_error();
  return -1;
}

std::ptrdiff_t read_at(File* file, std::uint64_t offset, std::span<char> data, Error& error) {
  std::size_t got = 0;
  while (got < data.size()) {
    OVERLAPPED at{};
    at.Offset = static_cast<DWORD>((offset + got) & 0xFFFFFFFFu);
    at.OffsetHigh = static_cast<DWORD>((offset + got) >> 32);
    DWORD n = 0;
    if (!ReadFile(file->handle, data.data() + got, clamp_read(data.size() - got), &n, &at)) {
      if (GetLastError() == ERROR_HANDLE_EOF) break;
      error = last_error();
      return -1;
    }
    if (n == 0) break;
    got += n;
  }
  return static_cast<std::ptrdiff_t>(got);
}

std::uint64_t position(File* file) {
  LARGE_INTEGER zero{}, at{};
  return SetFilePointerEx(file->handle, zero, &at, FILE_CURRENT)
             ? static_cast<std::uint64_t>(at.QuadPart)
             : 0;
}

bool seek(File* file, std::uint64_t offset, Error& error) {
  LARGE_INTEGER to;
  to.QuadPart = static_cast<LONGLONG>(offset);
  if (SetFilePointerEx(file->handle, to, nullptr, FILE_BEGIN)) return true;
  error = last_error();
  return false;
}

void close(File* file) {
  CloseHandle(file->handle);
  delete file;
}

bool write_stdout(std::string_view data, Error& error) {
  // _write translates LF to CR LF while descriptor 1 is in text mode.
  while (!data.empty()) {
    const unsigned chunk =
        data.size() > 0x10000000 ? 0x10000000u : static_cast<unsigned>(data.size());
    const int n = _write(1, data.data(), chunk);
    if (n <= 0) {
      error = {_doserrno != 0 ? static_cast<unsigned long>(_doserrno)
                              : static_cast<unsigned long>(ERROR_WRITE_FAULT)};
      return false;
    }
    data.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

void set_stdout_binary() {
  _setmode(_fileno(stdout), _O_BINARY);
}

void grow_stdout_pipe() {}

void write_stderr(std::string_view data) {
  _write(2, data.data(), static_cast<unsigned>(data.size()));
}

unsigned usable_processors() {
  DWORD_PTR process = 0, system = 0;
  if (!GetProcessAffinityMask(GetCurrentProcess(), &process, &system)) return 1;
  unsigned count = 0;
  for (; process != 0; process &= process - 1) ++count;
  return count;
}

// Arguments arrive as ANSI code page bytes; nothing to choose.
void init_code_page() {}

text::LeadBytes system_lead_bytes() {
  const UINT code_page = GetACP();
  if (text::is_double_byte_code_page(code_page)) return text::lead_bytes_of_code_page(code_page);
  text::LeadBytes lead{};
  CPINFO info;
  if (!GetCPInfo(code_page, &info) || info.MaxCharSize < 2) return lead;
  for (int i = 0; i + 1 < MAX_LEADBYTES && info.LeadByte[i] != 0; i += 2)
    for (unsigned b = info.LeadByte[i]; b <= info.LeadByte[i + 1]; ++b) lead.lead[b] = true;
  return lead;
}

std::u16string keyword_to_utf16(const char* keyword) {
  const int units = MultiByteToWideChar(CP_OEMCP, MB_PRECOMPOSED, keyword, -1, nullptr, 0);
  std::wstring wide(units > 0 ? static_cast<std::size_t>(units) : 1, L'\0');
  MultiByteToWideChar(CP_OEMCP, MB_PRECOMPOSED, keyword, -1, wide.data(), units);
  std::u16string key;
  for (wchar_t w : wide) {
    if (w == L'\0') break;
    key.push_back(static_cast<char16_t>(w));
  }
  return key;
}

std::string executable_path() {
  std::wstring exe(32768, L'\0');
  const DWORD units = GetModuleFileNameW(nullptr, exe.data(), 32768);
  const int bytes = WideCharToMultiByte(CP_ACP, 0, exe.data(), static_cast<int>(units), nullptr, 0,
                                        nullptr, nullptr);
  std::string path(bytes > 0 ? static_cast<std::size_t>(bytes) : 0, '\0');
  WideCharToMultiByte(CP_ACP, 0, exe.data(), static_cast<int>(units), path.data(), bytes, nullptr,
                      nullptr);
  return path;
}

bool start_command(const char* command_line, const std::vector<std::string>&, Error& error) {
  const UINT result = WinExec(command_line, SW_SHOWNORMAL);
  if (result > 31) return true;
  error = {result == 0 ? static_cast<unsigned long>(ERROR_NOT_ENOUGH_MEMORY) : result};
  return false;
}

void pause_milliseconds(unsigned milliseconds) {
  Sleep(milliseconds);
}

}  // namespace os
