// Win32 backend. Files are read as stored through the Win32 API (the reader applies the
// text-stream rules); standard output is the C run-time's descriptor 1, a text stream
// until it is switched to binary. Paths, arguments and commands are wide text, taken from
// the wide command line and handed to the wide calls; text that the programs search or write
// as bytes is in the ANSI code page.
#include <fcntl.h>
#include <io.h>
#include <stdlib.h>  // __wargv, __argc
#include <windows.h>

#include <climits>
#include <cstdio>
#include <cstring>
#include <cwchar>
#include <string>

#include "os/os.h"
#include "text/command_line.h"

namespace os {

const bool text_streams_translate = true;
const bool messages_on_standard_output = true;
const NativeView path_separators = L"\\/";

struct File {
  HANDLE handle;
  FileFacts facts;
};

// The system's own words, in the code page of the console where one is attached (where
// standard error shows them), else the ANSI code page.
std::string describe(Error error) {
  wchar_t text[512] = L"";
  FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                 static_cast<DWORD>(error.code), 0, text, 512, nullptr);
  int n = static_cast<int>(std::wcslen(text));
  while (n > 0 && (text[n - 1] == L'\n' || text[n - 1] == L'\r' || text[n - 1] == L' ')) --n;
  if (n == 0) return "error " + std::to_string(error.code);
  const UINT console = GetConsoleOutputCP();
  const UINT code_page = console != 0 ? console : CP_ACP;
  const int bytes = WideCharToMultiByte(code_page, 0, text, n, nullptr, 0, nullptr, nullptr);
  std::string converted(static_cast<std::size_t>(bytes > 0 ? bytes : 0), '\0');
  if (bytes > 0)
    WideCharToMultiByte(code_page, 0, text, n, converted.data(), bytes, nullptr, nullptr);
  return converted;
}

Error out_of_memory() {
  return {ERROR_NOT_ENOUGH_MEMORY};
}

char* allocate_pages(std::size_t bytes) {
  return static_cast<char*>(VirtualAlloc(nullptr, bytes, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE));
}

void free_pages(char* pages, std::size_t) {
  if (pages) VirtualFree(pages, 0, MEM_RELEASE);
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

// Text longer than the conversion calls take is cut there; no argument, path or command
// comes near it.
int clamp_int(std::size_t size) {
  return size > INT_MAX ? INT_MAX : static_cast<int>(size);
}

// A path whose full form fits in MAX_PATH units opens as given. A longer one opens through
// its full form behind \\?\ (\\?\UNC\ for a share), which the system takes as it stands,
// without the length limit: GetFullPathNameW has already applied the usual rules (separators,
// "." and "..", trailing dots and spaces).
std::wstring openable_path(const wchar_t* path) {
  const DWORD size = GetFullPathNameW(path, 0, nullptr, nullptr);  // with the terminating zero
  if (size <= MAX_PATH) return path;
  std::wstring full(size, L'\0');
  const DWORD units = GetFullPathNameW(path, size, full.data(), nullptr);
  if (units == 0 || units >= size) return path;
  full.resize(units);
  const std::wstring_view view = full;
  if (view.starts_with(L"\\\\?\\") || view.starts_with(L"\\\\.\\")) return full;
  if (view.starts_with(L"\\\\")) return L"\\\\?\\UNC\\" + full.substr(2);
  return L"\\\\?\\" + full;
}

}  // namespace

File* open_file(const NativeChar* path, Error& error) {
  // Other processes keep every access: a log that is still being written can be read.
  const HANDLE handle =
      CreateFileW(openable_path(path).c_str(), GENERIC_READ,
                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                  FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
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

File* open_regular_file(const NativeChar* path, Error& error, bool& not_regular) {
  File* file = open_file(path, error);
  not_regular = file && !file_facts(file).regular;
  if (!not_regular) return file;
  close(file);
  return nullptr;
}

bool no_file_there(Error) {
  return true;
}

File* open_standard_input(Error& error) {
  const HANDLE standard = GetStdHandle(STD_INPUT_HANDLE);
  HANDLE handle = nullptr;
  if (standard == INVALID_HANDLE_VALUE || standard == nullptr ||
      !DuplicateHandle(GetCurrentProcess(), standard, GetCurrentProcess(), &handle, 0, FALSE,
                       DUPLICATE_SAME_ACCESS)) {
    error = standard == nullptr ? Error{ERROR_INVALID_HANDLE} : last_error();
    return nullptr;
  }
  // Read as a pipe: one read after another, the text-stream rules of a pipe.
  File* file = new (std::nothrow) File{handle, {false, false, 0}};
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

File* open_again(File* file, Error& error) {
  // The same file, not whatever the path names by now, with a file pointer of its own.
  const HANDLE handle =
      ReOpenFile(file->handle, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                 FILE_FLAG_SEQUENTIAL_SCAN);
  if (handle == INVALID_HANDLE_VALUE) {
    error = last_error();
    return nullptr;
  }
  File* again = new (std::nothrow) File{handle, file->facts};
  if (!again) {
    error = out_of_memory();
    CloseHandle(handle);
  }
  return again;
}

// The file pointer is set, then read from: a read with its offset in an OVERLAPPED would do as
// well, but Wine makes a round trip to its server for each of those (to queue a completion).
std::ptrdiff_t read_at(File* file, std::uint64_t offset, std::span<char> data, Error& error) {
  if (!seek(file, offset, error)) return -1;
  std::size_t got = 0;
  while (got < data.size()) {
    DWORD n = 0;
    if (!ReadFile(file->handle, data.data() + got, clamp_read(data.size() - got), &n, nullptr)) {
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

static_assert(sizeof(SRWLOCK) == sizeof(void*) && sizeof(CONDITION_VARIABLE) == sizeof(void*));

void Mutex::lock() {
  AcquireSRWLockExclusive(reinterpret_cast<PSRWLOCK>(&srw));
}

void Mutex::unlock() {
  ReleaseSRWLockExclusive(reinterpret_cast<PSRWLOCK>(&srw));
}

void ConditionVariable::notify_one() {
  WakeConditionVariable(reinterpret_cast<PCONDITION_VARIABLE>(&condition));
}

void ConditionVariable::wait(std::unique_lock<Mutex>& lock) {
  SleepConditionVariableSRW(reinterpret_cast<PCONDITION_VARIABLE>(&condition),
                            reinterpret_cast<PSRWLOCK>(&lock.mutex()->srw), INFINITE, 0);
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

// No catalogues: the messages are the fixed texts that callers parse.
void init_messages() {}

bool japanese_code_page() {
  return GetACP() == 932;
}

const char* translated(const char* message) {
  return message;
}

namespace {

// The bytes that begin a character of more than one byte in the ANSI code page.
text::LeadBytes ansi_lead_bytes() {
  const UINT code_page = GetACP();
  if (text::is_double_byte_code_page(code_page)) return text::lead_bytes_of_code_page(code_page);
  text::LeadBytes lead{};
  CPINFO info;
  if (!GetCPInfo(code_page, &info) || info.MaxCharSize < 2) return lead;
  for (int i = 0; i + 1 < MAX_LEADBYTES && info.LeadByte[i] != 0; i += 2)
    for (unsigned b = info.LeadByte[i]; b <= info.LeadByte[i + 1]; ++b) lead.lead[b] = true;
  return lead;
}

}  // namespace

text::CharRule system_char_rule() {
  return text::double_byte_rule(ansi_lead_bytes());
}

namespace {

// bytes of the code page as wide text (MultiByteToWideChar).
NativeString wide_of(UINT code_page, std::string_view bytes) {
  const int size = clamp_int(bytes.size());
  const int units = MultiByteToWideChar(code_page, 0, bytes.data(), size, nullptr, 0);
  if (units <= 0) return NativeString();
  NativeString text(static_cast<std::size_t>(units), L'\0');
  MultiByteToWideChar(code_page, 0, bytes.data(), size, text.data(), units);
  return text;
}

}  // namespace

NativeString to_native(std::string_view bytes) {
  return wide_of(CP_ACP, bytes);
}

NativeString from_utf8(std::string_view utf8) {
  return wide_of(CP_UTF8, utf8);
}

NativeString from_utf16(std::u16string_view units) {
  return NativeString(units.begin(), units.end());
}

std::string to_code_page(NativeView text) {
  // The conversion the C run-time gives argv: the ANSI code page, its best-fit characters and
  // '?' for the rest.
  const int size = clamp_int(text.size());
  const int bytes = WideCharToMultiByte(CP_ACP, 0, text.data(), size, nullptr, 0, nullptr, nullptr);
  if (bytes <= 0) return std::string();
  std::string converted(static_cast<std::size_t>(bytes), '\0');
  WideCharToMultiByte(CP_ACP, 0, text.data(), size, converted.data(), bytes, nullptr, nullptr);
  return converted;
}

std::vector<NativeString> arguments(int argc, char** argv) {
  // The wide arguments that the C run-time parsed for wmain; no other library is loaded for
  // them (shell32's CommandLineToArgvW cost as much again as the rest of the start-up).
  std::vector<NativeString> args;
  if (__wargv && __argc == argc) {
    for (int i = 0; i < argc; ++i) args.emplace_back(__wargv[i]);
  } else {
    for (int i = 0; i < argc; ++i) args.push_back(to_native(argv[i]));
  }
  return args;
}

CodePageArguments code_page_arguments(int argc, NativeChar** argv) {
  CodePageArguments args;
  for (int i = 0; i < argc; ++i) args.text.push_back(to_code_page(argv[i]));
  for (std::string& arg : args.text) args.argv.push_back(arg.data());
  args.argv.push_back(nullptr);
  return args;
}

std::u16string to_utf16(NativeView text) {
  return std::u16string(text.begin(), text.end());
}

void pause_milliseconds(unsigned milliseconds) {
  Sleep(milliseconds);
}

}  // namespace os
