// POSIX backend. Streams do not translate here: bytes are read and written as stored.
// Code pages come from the C library's locale.
#include <fcntl.h>
#include <iconv.h>
#include <langinfo.h>
#include <libintl.h>
#include <sched.h>
#include <strings.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <cwchar>

#include "os/iconv_text_posix.h"
#include "os/os.h"
#include "text/utf16.h"

namespace os {

const bool text_streams_translate = false;
const bool messages_on_standard_output = false;
const NativeView path_separators = "/";

struct File {
  int fd;
  FileFacts facts;
};

std::string describe(Error error) {
  return std::strerror(static_cast<int>(error.code));
}

Error out_of_memory() {
  return {ENOMEM};
}

char* allocate_pages(std::size_t bytes) {
  void* pages = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  return pages == MAP_FAILED ? nullptr : static_cast<char*>(pages);
}

void free_pages(char* pages, std::size_t bytes) {
  if (pages) munmap(pages, bytes);
}

namespace {

// fd, open for reading, as a File: nullptr for a directory, and fd is closed then.
File* file_of(int fd, Error& error) {
  struct stat st;
  const bool stat_ok = ::fstat(fd, &st) == 0;
  if (!stat_ok || S_ISDIR(st.st_mode)) {
    error = {static_cast<unsigned long>(stat_ok ? EISDIR : errno)};
    ::close(fd);
    return nullptr;
  }
  const bool regular = S_ISREG(st.st_mode);
  if (regular) ::posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
  File* file =
      new (std::nothrow) File{fd, {regular, regular, static_cast<std::uint64_t>(st.st_size)}};
  if (!file) {
    error = out_of_memory();
    ::close(fd);
  }
  return file;
}

}  // namespace

// The descriptors of standard input, output and error: nothing the programs open takes one.
constexpr int last_standard_fd = 2;

File* open_file(const NativeChar* path, Error& error) {
  int fd = ::open(path, O_RDONLY | O_CLOEXEC);
  if (fd >= 0 && fd <= last_standard_fd) {
    // Standard output or error was closed: the file must not take its place, or what the
    // program writes there would land in it.
    const int above = ::fcntl(fd, F_DUPFD_CLOEXEC, last_standard_fd + 1);
    ::close(fd);
    fd = above;
  }
  if (fd < 0) {
    error = {static_cast<unsigned long>(errno)};
    return nullptr;
  }
  return file_of(fd, error);
}

File* open_regular_file(const NativeChar* path, Error& error, bool& not_regular) {
  not_regular = false;
  // Not blocking: a FIFO with no writer would hold the open for ever.
  int fd = ::open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd >= 0 && fd <= last_standard_fd) {
    const int above = ::fcntl(fd, F_DUPFD_CLOEXEC, last_standard_fd + 1);
    ::close(fd);
    fd = above;
  }
  if (fd < 0) {
    error = {static_cast<unsigned long>(errno)};
    return nullptr;
  }
  struct stat st;
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    not_regular = true;
    ::close(fd);
    return nullptr;
  }
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  return file_of(fd, error);
}

bool no_file_there(Error error) {
  return error.code == ENOENT || error.code == ENOTDIR || error.code == EISDIR ||
         error.code == ENAMETOOLONG;
}

File* open_standard_input(Error& error) {
  const int fd = ::fcntl(0, F_DUPFD_CLOEXEC, last_standard_fd + 1);
  if (fd < 0) {
    error = {static_cast<unsigned long>(errno)};
    return nullptr;
  }
  return file_of(fd, error);
}

FileFacts file_facts(File* file) {
  struct stat st;
  if (file->facts.regular && ::fstat(file->fd, &st) == 0)
    file->facts.size = static_cast<std::uint64_t>(st.st_size);
  return file->facts;
}

File* open_again(File* file, Error& error) {
  // pread leaves the position alone: a second descriptor of the open file will do.
  const int fd = ::fcntl(file->fd, F_DUPFD_CLOEXEC, last_standard_fd + 1);
  if (fd < 0) {
    error = {static_cast<unsigned long>(errno)};
    return nullptr;
  }
  File* again = new (std::nothrow) File{fd, file->facts};
  if (!again) {
    error = out_of_memory();
    ::close(fd);
  }
  return again;
}

std::ptrdiff_t read(File* file, std::span<char> data, Error& error) {
  for (;;) {
    const ssize_t n = ::read(file->fd, data.data(), data.size());
    if (n >= 0) return n;
    if (errno != EINTR) {
      error = {static_cast<unsigned long>(errno)};
      return -1;
    }
  }
}

std::ptrdiff_t read_at(File* file, std::uint64_t offset, std::span<char> data, Error& error) {
  std::size_t got = 0;
  while (got < data.size()) {
    const ssize_t n =
        ::pread(file->fd, data.data() + got, data.size() - got, static_cast<off_t>(offset + got));
    if (n == 0) break;
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      error = {static_cast<unsigned long>(errno)};
      return -1;
    }
    got += static_cast<std::size_t>(n);
  }
  return static_cast<std::ptrdiff_t>(got);
}

std::uint64_t position(File* file) {
  const off_t at = ::lseek(file->fd, 0, SEEK_CUR);
  return at < 0 ? 0 : static_cast<std::uint64_t>(at);
}

bool seek(File* file, std::uint64_t offset, Error& error) {
  if (::lseek(file->fd, static_cast<off_t>(offset), SEEK_SET) >= 0) return true;
  error = {static_cast<unsigned long>(errno)};
  return false;
}

void close(File* file) {
  ::close(file->fd);
  delete file;
}

namespace {

bool write_all(int fd, std::string_view data, Error& error) {
  while (!data.empty()) {
    const ssize_t n = ::write(fd, data.data(), data.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      error = {static_cast<unsigned long>(errno)};
      return false;
    }
    data.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

}  // namespace

bool write_stdout(std::string_view data, Error& error) {
  return write_all(1, data, error);
}

void set_stdout_binary() {}

void grow_stdout_pipe() {
  // 1 MiB is what the system grants any process; when it does not, the pipe stays as it is.
  const int size = ::fcntl(1, F_GETPIPE_SZ);
  if (size > 0 && size < (1 << 20)) ::fcntl(1, F_SETPIPE_SZ, 1 << 20);
}

void write_stderr(std::string_view data) {
  Error ignored;
  write_all(2, data, ignored);
}

bool stdout_is_console() {
  return false;
}

bool write_console(std::u16string_view, Error& error) {
  error = {ENOTTY};
  return false;
}

unsigned usable_processors() {
  cpu_set_t set;
  if (sched_getaffinity(0, sizeof set, &set) != 0) return 1;
  return static_cast<unsigned>(CPU_COUNT(&set));
}

void init_code_page() {
  std::setlocale(LC_CTYPE, "");
}

namespace {

// The folder of the message catalogues. An installed program reads those installed with it,
// found from its own folder (LOGTOOLS_LOCALEDIR_FROM_BINDIR, such as ../share/locale: so
// /usr/share/locale for /usr/bin, whatever the install prefix). The build folder's programs,
// and copies of them elsewhere (such as the tests make), read the build folder's
// (LOGTOOLS_LOCALEDIR, set when the build is configured).
std::string catalogue_folder() {
  const std::string program = executable_path();
  const std::size_t slash = program.rfind('/');
  if (slash == std::string::npos) return LOGTOOLS_LOCALEDIR;
  const std::string folder = program.substr(0, slash);
  if (folder == LOGTOOLS_BUILD_BINDIR) return LOGTOOLS_LOCALEDIR;
  const std::string installed = folder + "/" + LOGTOOLS_LOCALEDIR_FROM_BINDIR;
  struct stat st;
  return ::stat(installed.c_str(), &st) == 0 && S_ISDIR(st.st_mode) ? installed
                                                                    : LOGTOOLS_LOCALEDIR;
}

}  // namespace

void init_messages() {
  // The C library converts each translation from its catalogue's UTF-8 into the character
  // set of LC_CTYPE (UTF-8, EUC-JP, Shift_JIS), and translates the system's reasons
  // (strerror) from its own catalogues the same way.
  std::setlocale(LC_MESSAGES, "");
  ::bindtextdomain(LOGTOOLS_TEXT_DOMAIN, catalogue_folder().c_str());
  ::textdomain(LOGTOOLS_TEXT_DOMAIN);
}

bool japanese_code_page() {
  return false;
}

const char* translated(const char* message) {
  return ::gettext(message);
}

namespace {

bool is_utf8_locale() {
  const char* codeset = nl_langinfo(CODESET);
  return strcasecmp(codeset, "UTF-8") == 0 || strcasecmp(codeset, "utf8") == 0;
}

// The C and POSIX locales report ASCII ("ANSI_X3.4-1968"); keywords there are UTF-8.
bool is_c_locale() {
  return MB_CUR_MAX == 1 && std::strstr(nl_langinfo(CODESET), "ANSI") != nullptr;
}

// Lead bytes of a multibyte codeset that has no code page number: the bytes that the C
// library calls an incomplete character on their own.
text::LeadBytes probe_lead_bytes() {
  text::LeadBytes lead{};
  for (unsigned b = 0x80; b < 256; ++b) {
    std::mbstate_t state{};
    const char c = static_cast<char>(b);
    lead.lead[b] = std::mbrlen(&c, 1, &state) == static_cast<std::size_t>(-2);
  }
  return lead;
}

std::u16string locale_to_utf16(std::string_view s) {
  std::u16string out;
  std::mbstate_t state{};
  std::size_t i = 0;
  while (i < s.size()) {
    wchar_t wc = 0;
    const std::size_t n = std::mbrtowc(&wc, s.data() + i, s.size() - i, &state);
    if (n == static_cast<std::size_t>(-1) || n == static_cast<std::size_t>(-2)) {
      text::append_utf16(out, 0xFFFD);
      state = std::mbstate_t{};
      ++i;
      continue;
    }
    text::append_utf16(out, static_cast<char32_t>(wc));
    i += n == 0 ? 1 : n;
  }
  return out;
}

}  // namespace

text::CharRule system_char_rule() {
  if (MB_CUR_MAX == 1 || is_utf8_locale()) return text::CharRule{};
  const text::CharRule rule = text::rule_of_codeset(nl_langinfo(CODESET));
  return text::checks_characters(rule) ? rule : text::double_byte_rule(probe_lead_bytes());
}

std::vector<NativeString> arguments(int argc, char** argv) {
  return std::vector<NativeString>(argv, argv + argc);
}

NativeString to_native(std::string_view bytes) {
  return NativeString(bytes);
}

std::string to_code_page(NativeView text) {
  return std::string(text);
}

namespace {

// bytes from the character set from to the locale's, a character the locale's set lacks
// becoming a look-alike or '?' (glibc's //TRANSLIT), and a byte that begins no character of
// from becoming '?'. The bytes as they are when no conversion is possible.
std::string to_locale(const char* from, std::string_view bytes) {
  const std::string to = std::string(nl_langinfo(CODESET)) + "//TRANSLIT";
  const iconv_t convert = ::iconv_open(to.c_str(), from);
  if (convert == reinterpret_cast<iconv_t>(-1)) return std::string(bytes);
  std::string out;
  convert_text(convert, bytes, out, '?');
  ::iconv_close(convert);
  return out;
}

}  // namespace

NativeString from_utf8(std::string_view utf8) {
  if (is_utf8_locale() || is_c_locale()) return NativeString(utf8);
  return to_locale("UTF-8", utf8);
}

NativeString from_utf16(std::u16string_view units) {
  return from_utf8(text::utf16_to_utf8(units));
}

std::u16string to_utf16(NativeView text) {
  if (is_utf8_locale() || is_c_locale()) return text::utf8_to_utf16(text);
  return locale_to_utf16(text);
}

bool write_stdout_native(NativeView text, Error& error) {
  return write_stdout(text, error);
}

void pause_milliseconds(unsigned milliseconds) {
  timespec left{static_cast<time_t>(milliseconds / 1000),
                static_cast<long>(milliseconds % 1000) * 1000000L};
  while (nanosleep(&left, &left) != 0 && errno == EINTR) {
  }
}

}  // namespace os
