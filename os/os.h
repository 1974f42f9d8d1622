// The system calls the two programs make, one backend per system (os_posix.cpp,
// places_posix.cpp, programs_posix.cpp and terminal_text_posix.cpp; the same in _win32.cpp
// files for Windows). Nothing here searches text, and the text rules a call needs (such as
// the splitting of a command line) come from text/; errors are returned, never kept.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "os_native.h"  // NativeChar, from the backend's folder that CMake puts on the include path
#include "text/char_rule.h"
#include "text/lead_bytes.h"

namespace os {

// Text in the form the system takes for paths and command lines: bytes on POSIX, UTF-16
// units (wchar_t) on Windows.
using NativeString = std::basic_string<NativeChar>;
using NativeView = std::basic_string_view<NativeChar>;

// A failed call's system error number (errno, or GetLastError on Windows); 0 for none.
struct Error {
  unsigned long code = 0;
};

// The system's description of an error (POSIX: in the language of LC_MESSAGES once
// init_messages has run).
std::string describe(Error error);
// The error of running out of memory, described by the system.
Error out_of_memory();

// Memory straight from the system, at a page boundary, with no allocator's padding in front:
// nullptr when there is none, never an exception, so that a caller can ask for less. Freed
// with the same size.
char* allocate_pages(std::size_t bytes);
void free_pages(char* pages, std::size_t bytes);

// Whether the system's text streams translate (CR LF to LF on input, LF to CR LF on output,
// 0x1A ending a disk file).
extern const bool text_streams_translate;
// The characters that separate directories in a path.
extern const NativeView path_separators;

// An input file, opened for reading without denying other processes any access.
struct File;

struct FileFacts {
  bool regular;  // a regular file, which can be read at any offset
  bool disk;     // a file on a disk (not a pipe, a terminal or a device)
  std::uint64_t size;
};

// nullptr when the path cannot be opened or is a directory; error says why. On Windows a path
// whose full form is MAX_PATH units or more is opened through that form behind \\?\, which
// has no such limit.
File* open_file(const NativeChar* path, Error& error);
// The same for a settings file, which only a regular file can be: anything else there (a FIFO,
// a device, a directory) is opened without waiting for a writer and closed again, nullptr with
// not_regular set. Windows opens no directory: it fails as open_file does.
File* open_regular_file(const NativeChar* path, Error& error, bool& not_regular);
// Whether open_file failed because there is no file to read at the path (none there, a
// folder of the path missing, or a folder in its place) rather than one that cannot be read.
// Windows takes every failure so: a folder there fails as a file without access does.
bool no_file_there(Error error);
// Standard input as a file of its own (closing it leaves descriptor 0 or the standard handle
// open). POSIX takes it for what it is (a file on a disk, a pipe, a terminal); Windows reads it
// as a pipe, whatever it is: no reading at an offset, and no end at 0x1A. nullptr when it is
// closed or a directory; error says why.
File* open_standard_input(Error& error);
FileFacts file_facts(File* file);
// Reads at most data.size() bytes from where the file stands. Returns the count, 0 at the end
// of the data, -1 on an error. Blocks only until some bytes are there.
std::ptrdiff_t read(File* file, std::span<char> data, Error& error);
// The same file once more, for another thread to read at offsets while this one reads on:
// a position of its own (Windows), whatever happens to the path meanwhile. nullptr when the
// system will not; close() it as any file.
File* open_again(File* file, Error& error);
// Reads data.size() bytes at offset (fewer only at the end of the data). -1 on an error. Two
// threads read at the same time each through a File of its own (open_again). Where read() goes
// on after it depends on the system (POSIX leaves it, Windows moves it to where this read
// ended): seek() before read() again.
std::ptrdiff_t read_at(File* file, std::uint64_t offset, std::span<char> data, Error& error);
// The offset that read() reads next.
std::uint64_t position(File* file);
bool seek(File* file, std::uint64_t offset, Error& error);
void close(File* file);

// Writes all of data to standard output (a text stream until set_stdout_binary).
bool write_stdout(std::string_view data, Error& error);
void set_stdout_binary();
// Much output is coming: where standard output is a pipe that can grow, it is grown, so
// that writer and reader wake each other less often. Failure changes nothing.
void grow_stdout_pipe();
// Writes to standard error; failures there are ignored.
void write_stderr(std::string_view data);
// Where and how the programs write their messages (a wrong call, a file that cannot be opened,
// the settings file, the command). Windows: on standard output, in the fixed texts and bytes
// that callers of the Windows programs parse there. POSIX: on standard error, so that standard
// output carries only a program's data, in the user's language (translated()), a failure
// named with the system's reason (describe()).
extern const bool messages_on_standard_output;
// Whether standard output is a console, which shows wide text whole whatever the code page
// (Windows); never on POSIX, where a terminal shows the locale's bytes.
bool stdout_is_console();
// Writes UTF-16 text to the console that standard output is, a line feed as CR LF
// (WriteConsoleW). POSIX has no such console: false.
bool write_console(std::u16string_view text, Error& error);

// Text for a terminal (terminal_text_posix.cpp, terminal_text_win32.cpp).
// Whether standard output is a terminal, which shows text of its own character set: POSIX
// isatty, the locale's bytes; Windows a console (stdout_is_console), wide text.
bool stdout_is_terminal();
// Converts text from a character set to the locale's: POSIX with the C library's iconv (UTF-8
// under the C and POSIX locales, whose ASCII shows little); Windows to the console's UTF-16
// (UTF-16LE units, written by write_terminal), with MultiByteToWideChar.
struct TextConverter;
// nullptr where the text of the character set named from cannot be converted: POSIX an iconv
// name (such as "UTF-16LE" or "CP932") that iconv cannot convert to the locale's; Windows
// "UTF-16LE" or a name of a code page (text::code_page_of_name) that the system lacks.
TextConverter* open_terminal_converter(const char* from);
// Appends in, converted, to out, whose capacity is reused. A unit that begins no character of
// from (a byte; two bytes for UTF-16), and a character that the terminal's set lacks, each
// become U+FFFD in that set, or '?' where it has none. A character that in ends before its
// last byte is kept for the next call, and is shown as U+FFFD when at_end says that no more
// text comes; after at_end the converter starts afresh.
void convert_for_terminal(TextConverter* converter, std::string_view in, bool at_end,
                          std::string& out);
// Frees the converter; nullptr is none.
void close_terminal_converter(TextConverter* converter);
// Writes text that convert_for_terminal gave: POSIX to standard output (write_stdout);
// Windows its UTF-16LE units to the console (WriteConsoleW), as they are.
bool write_terminal(std::string_view text, Error& error);

// How many processors this program may run on.
unsigned usable_processors();

// Takes the character set of arguments and keywords from the system; called once, first.
void init_code_page();
// Sets up the translation of messages, after init_code_page. POSIX: gettext, in the language
// of the locale's LC_MESSAGES (and LANGUAGE) and in the character set of its LC_CTYPE, from
// the catalogues installed with the program or, for the build folder's programs and copies of
// them, the build folder's. Windows: nothing; messages stay as written.
void init_messages();
// message in the user's language: its translation where a catalogue has one for the locale,
// else message itself (always on Windows). Valid for the rest of the run.
const char* translated(const char* message);
// The character rule of the system's text, the one rule both programs search by. POSIX: named
// by the locale's codeset (none for UTF-8 and single-byte codesets), and for a multibyte
// codeset it does not name, the double-byte rule of the bytes the C library calls an
// incomplete character on their own. Windows: the lead bytes of the ANSI code page.
text::CharRule system_char_rule();

// The program's arguments as the system has them, from main's argc and argv (which hold them
// in the system's code page). POSIX: argv itself. Windows: the wide arguments that the C
// run-time parsed from the wide command line for wmain (both programs are built with
// -municode), which keep every character that the ANSI code page lacks; where the count
// differs from argc, argv converted from the ANSI code page.
std::vector<NativeString> arguments(int argc, char** argv);
// Arguments as main takes them, in the system's code page: the text of each, and pointers to
// them with a null pointer after the last.
struct CodePageArguments {
  std::vector<std::string> text;
  std::vector<char*> argv;
};
// Windows: wmain's wide arguments converted as to_code_page converts, so that the programs'
// code runs on them as on those the C run-time gives main. Not on POSIX, whose main has bytes.
CodePageArguments code_page_arguments(int argc, NativeChar** argv);
// Bytes of the system's code page as native text: POSIX keeps them, Windows converts them
// from the ANSI code page.
NativeString to_native(std::string_view bytes);
// Text in UTF-8 as native text: Windows converts it to wide text; POSIX to the locale's
// character set, keeping it as it is under UTF-8 and under the C locale (whose file names
// are taken as UTF-8), a character that set lacks becoming a look-alike or '?'.
NativeString from_utf8(std::string_view utf8);
// UTF-16 units as native text: Windows takes them as they are; POSIX converts them as
// from_utf8 converts their UTF-8. A unit of a surrogate without its pair becomes '?'.
NativeString from_utf16(std::u16string_view units);
// Native text in the system's code page: POSIX keeps it, Windows converts it to the ANSI code
// page as the C run-time converts arguments (characters it lacks become '?' or a look-alike).
std::string to_code_page(NativeView text);
// Native text as UTF-16. POSIX converts from the locale's character set (UTF-8 under the C
// locale), characters that do not convert becoming U+FFFD; Windows takes the units as they are.
std::u16string to_utf16(NativeView text);

// How files of byte text are read. POSIX: in the encoding that $LINESIFT_ENCODING names
// where it is set (any name the C library's iconv takes for an encoding of byte text whose
// character rule is known, its aliases and //suffixes included), else line by line: in UTF-8
// where a line is valid UTF-8, otherwise in the legacy encoding: the locale's where it is not
// UTF-8, or in a UTF-8 locale the code page of its language (text::legacy_codeset_of_language;
// Japanese also EUC-JP); the C and POSIX locales and other UTF-8 locales read UTF-8 alone.
// Windows: the same, the legacy encoding being the ANSI code page; LINESIFT_ENCODING names a
// code page by number (932, 65001) or by a name of its encoding (CP932, Shift_JIS, UTF-8,
// EUC-JP: text::code_page_of_name), and every codeset is named as text::codeset_of_code_page
// names it.
struct FileEncoding {
  std::string locale;  // the locale's character set, as iconv names it (UTF-8 under the C
                       // locale); Windows: UTF-16LE, its wide text, which no reading is in
  std::string set;     // the codeset $LINESIFT_ENCODING names, by the name its character rule
                       // is known by; empty where it is unset or empty
  bool set_unknown;    // $LINESIFT_ENCODING names no codeset that can be read (set holds the
                       // name as given); Windows: no code page the system has, or none of
                       // byte text whose characters are known here
  std::string legacy;  // the encoding of a line that is not UTF-8; empty: one reading
  std::string second_legacy{};  // Japanese: EUC-JP beside code page 932 in legacy
};
FileEncoding file_encoding();
// The environment variable that sets the encoding of byte text.
extern const char* const encoding_variable;
// Whether the encoding of byte text is chosen per file and by encoding_variable (POSIX), or
// is always the system's (Windows).
extern const bool encodings_chosen;

enum class Conversion {
  exact,           // every character converted
  not_locale_text,  // the text is not text of the system's character set
  lacking,         // to has no character for one of the text's
};
// Text of the locale's character set (UTF-8 under the C locale) converted to the codeset to,
// in out (emptied first).
Conversion convert_from_locale(std::string_view text, const char* to, std::string& out);
// The keyword as the system has it (POSIX: the locale's bytes; Windows: wide) converted to
// the codeset to, in out (emptied first). Windows: WideCharToMultiByte into to's code page,
// without look-alikes: lacking where the code page has no character for one of the keyword's,
// not_locale_text for a surrogate without its pair.
Conversion convert_keyword(NativeView keyword, const char* to, std::string& out);
// Whether lines go out as stored, never converted to the locale's character set: POSIX
// under the C and POSIX locales and where $LINESIFT_OUTPUT is "bytes"; Windows except to a
// console.
bool output_as_stored();

// The path of the running program.
NativeString executable_path();
// The value of an environment variable; empty when it is unset.
NativeString environment_variable(const char* name);
// Whether a program of this name is found on PATH, as starting it by name would find it.
bool program_on_path(NativeView name);
// Lead bytes for finding the separators of a path: none on POSIX, whose paths are bytes to
// the system; the system's (ANSI) code page on Windows.
text::LeadBytes path_lead_bytes();
// The folder where the user keeps settings: POSIX $XDG_CONFIG_HOME, or $HOME/.config where
// that is unset, empty or relative (the XDG rules ignore a relative value); empty on
// Windows, or when neither is set.
NativeString user_config_dir();
// The system's settings folder, as the build names it (/etc); empty on Windows. A build with
// the tests takes $LOGTOOLS_TEST_SYSCONFDIR in its place where that is set and not empty, so
// that no test reads or writes the system's own.
NativeString system_config_dir();

// Whether the system keeps a register of the programs installed on it that names their paths
// (Windows' App Paths), where hitjump finds an editor when no hitjump.ini names a command:
// Windows; not POSIX, whose terminal users name theirs (terminal_editors).
extern const bool registered_programs;

struct RegisteredProgram {
  std::size_t name;   // the index in names of the program found; names.size() for none
  NativeString path;  // its path
};

// The first of names (a program's file name, such as "sakura.exe") that the system's register
// names a file for that is there. Windows: the default value of the App Paths key of each
// name, the user's (HKCU) for every name first, then the machine's (HKLM) for every name,
// in its 64-bit view, then in that of 32-bit programs; a value of REG_EXPAND_SZ expanded, the
// quotes around it dropped. POSIX: none.
RegisteredProgram registered_program(std::span<const NativeString> names);

// Whether messages that the programs write in the system's code page may be Japanese:
// Windows under code page 932 (which has no catalogues, messages_on_standard_output); never
// on POSIX, whose messages come from the catalogue of the locale's language.
bool japanese_code_page();
// Whether %NAME% in hitjump.ini names an environment variable (text::put_in_environment), as
// it does in the system's own command lines: Windows; not POSIX.
extern const bool environment_in_templates;
// The value of an environment variable whose name is any native text; nullopt where it is not
// set.
std::optional<NativeString> environment_value(NativeView name);

// A command to start: the template filled in, and what it was filled in from.
struct Command {
  NativeView expanded;  // the template with the path and the line number filled in (text::expand)
  NativeView pattern;   // the template
  NativeView path;      // the path as it is filled in (command_path)
  std::int64_t line;
};

// The path as it is filled into the command. POSIX: text::command_path, "./" in front of a path
// that begins with '-' or '+', since the program gets it as an argument of its own; Windows:
// the path as it is, since the command line is handed on as expanded.
NativeString command_path(NativeView path);

// The longest command, in native units, that the system may start: Windows 32,766 UTF-16
// units (text::command_limit); POSIX the system's limit of arguments and environment
// together (ARG_MAX), which start_command checks exactly.
std::size_t command_limit();

enum class Started {
  started,
  too_long,  // the system takes no command line, or no arguments, this long
  failed,    // error says why
};

// Starts a program that runs on by itself: not waited for, not attached to this program's
// input or output. Windows hands command.expanded to CreateProcessW as it stands. POSIX splits
// the template by the Windows rules first and fills in the path and the line number within its
// words (text::command_words, the locale's lead bytes), so that the path is part of exactly
// one argument whatever it holds; the first word names the program, looked up on PATH.
Started start_command(const Command& command, Error& error);

// Whether terminal users name their editor for programs to start in the terminal, in
// $VISUAL or $EDITOR: POSIX; not Windows, where run_in_terminal starts nothing.
extern const bool terminal_editors;
// Whether standard input and standard output are both a terminal.
bool standard_streams_are_terminals();

// How a program that was waited for ended: it exited with code, or (POSIX) a signal, whose
// number is code, ended it.
struct Ending {
  bool exited;
  int code;
};

// Runs a program in the foreground of this program's terminal, with this program's standard
// input, output and error, and waits for it to end; words[0] is looked up on PATH, and no
// shell reads the words. Meanwhile an interrupt or quit typed at the terminal is the
// program's own: this program ignores them. False (error says why) when it could not start;
// always on Windows.
bool run_in_terminal(const std::vector<NativeString>& words, Ending& ending, Error& error);
// The system's description of a signal.
std::string describe_signal(int signal);

// Writes text to standard output: POSIX its bytes. Windows writes it whole as wide text when
// standard output is a console, and otherwise in the ANSI code page through the text stream
// (to_code_page); a line feed goes out as CR LF both ways.
bool write_stdout_native(NativeView text, Error& error);

void pause_milliseconds(unsigned milliseconds);

}  // namespace os
