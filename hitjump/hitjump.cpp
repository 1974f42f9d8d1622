#include "hitjump/hitjump.h"

#include <cstring>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "reader/looks.h"
#include "reader/pieces.h"
#include "text/command_line.h"
#include "text/paths.h"
#include "text/search.h"

namespace hitjump {

namespace {

constexpr unsigned pause_ms = 500;
constexpr char settings_name[] = "hitjump.ini";

// Counts pieces from a piece start forward. at only ever moves forward, so a run is
// walked once whatever the number of hits.
struct PieceCount {
  const char* at;
  std::int64_t pieces;  // pieces before at
};

// Moves the count to the start of the piece that holds pos, counting the pieces passed. The
// pieces that the block step counted are taken as counted.
void count_to(PieceCount& count, const char* pos, const reader::PieceRun& run) {
  if (count.at <= run.counted_begin && run.counted_begin < run.counted_end &&
      run.counted_end <= pos) {
    count.at = text::count_pieces(count.at, run.counted_begin, piece_bytes, count.pieces);
    count.pieces += run.counted;
    count.at = run.counted_end;
  }
  count.at = text::count_pieces(count.at, pos, piece_bytes, count.pieces);
}

// Searches the complete pieces of run from count.at on. On a match the count stands at its
// piece's start and true is returned; otherwise the count stands at the run's end.
bool search_run(PieceCount& count, const reader::PieceRun& run, const text::KeyPlan& plan,
                const text::LeadBytes& lead) {
  const std::string_view keyword(plan.key.data(), plan.key.size());
  auto search = [&plan](const char* from, const char* to) {
    return text::find_bytes(from, to, plan);
  };
  reader::Looks<char> looks = reader::looks_of<char>(run, keyword.size());
  const char* limit = run.end;
  const char* pos = count.at;
  while (pos < limit) {
    const char* hit = reader::next_match(looks, pos, limit, search);
    if (!hit) break;
    count_to(count, hit, run);
    const reader::Piece<char> piece = reader::piece_starting_at(count.at, limit, piece_bytes, hit);
    // The character-aware search decides, over the piece's text alone.
    const std::string_view text(piece.text_begin,
                                static_cast<std::size_t>(piece.text_end - piece.text_begin));
    if (text::mbs_find(text, keyword, lead) != std::string_view::npos) return true;
    pos = piece.end;
  }
  count_to(count, limit, run);
  return false;
}

// The step that the thread which read a block runs on it: notes the first position where the
// keyword's bytes begin, and counts the pieces from the block's first line start to the
// piece that holds that position (or the block's end).
void note_first_hit(const void* context, const char* bytes, std::size_t size,
                    reader::StepNotes& notes) {
  const auto& plan = *static_cast<const text::KeyPlan*>(context);
  const std::span<const char> key = plan.key;  // an empty one is found at once
  const char* end = bytes + size;
  const char* hit = text::find_bytes(bytes, end, plan);
  if (hit && !notes.looks.empty()) {
    notes.looks[notes.look_count++] = static_cast<std::uint32_t>(hit - bytes);
    notes.looked_to = static_cast<std::size_t>(hit - bytes) + 1;
  } else if (!hit) {
    notes.looked_to = reader::whole_match_starts(size, key.size());  // the key is not empty
  }
  const char* counted_to = hit && !notes.looks.empty() ? hit : end;
  const char* lf = text::find_unit(bytes, counted_to, '\n');
  if (!lf) return;
  std::int64_t pieces = 0;
  const char* piece_start = text::count_pieces(lf + 1, counted_to, piece_bytes, pieces);
  notes.counted_from = static_cast<std::size_t>(lf + 1 - bytes);
  notes.counted_to = static_cast<std::size_t>(piece_start - bytes);
  notes.counted = pieces;
}

enum class FirstLine { read, no_byte, read_failed };

// Reads the first line of the settings file through the text-stream rules: up to and
// including its first line feed, at most piece_bytes bytes. Its text (up to a zero byte) is
// copied into line and left in text.
FirstLine read_first_line(os::File* file, char (&line)[piece_bytes + 1], std::string_view& text,
                          os::Error& error) {
  reader::Options options;
  options.block_bytes = piece_bytes + 1;
  options.ahead = reader::Ahead::never;
  reader::PieceReader input{};
  if (!reader::open_reader(input, file, {}, options, {1, piece_bytes}, {})) {
    error = input.error;
    return FirstLine::read_failed;
  }
  FirstLine first = FirstLine::no_byte;
  for (;;) {
    reader::PieceRun run;
    const reader::ReadStatus status = reader::next_pieces(input, run);
    if (status == reader::ReadStatus::failed) {
      error = input.error;
      first = FirstLine::read_failed;
    }
    if (status != reader::ReadStatus::pieces) break;
    if (run.end > run.begin) {
      const reader::Piece<char> piece =
          reader::piece_starting_at(run.begin, run.end, piece_bytes, run.begin);
      const std::size_t size = static_cast<std::size_t>(piece.text_end - piece.text_begin);
      std::memcpy(line, piece.text_begin, size);
      line[size] = '\0';
      text = std::string_view(line, size);
      first = FirstLine::read;
      break;
    }
    if (run.last) break;
  }
  reader::close_reader(input);
  return first;
}

// The settings file's path: beside the program as invoked, or beside the running program
// when it was invoked by a bare name.
os::NativeString settings_path(os::NativeView argv0, const text::LeadBytes& lead) {
  os::NativeString dir(text::directory_part(argv0, os::path_separators, lead));
  if (dir.empty()) {
    const os::NativeString exe = os::executable_path();
    dir = text::directory_part(exe, os::path_separators, lead);
  }
  return dir + os::to_native(settings_name);
}

int finish(std::string_view message, int status) {
  os::Error ignored;
  os::write_stdout(message, ignored);
  os::pause_milliseconds(pause_ms);
  return status;
}

int fail(std::string_view error_line, int status) {
  os::write_stderr(error_line);
  os::pause_milliseconds(pause_ms);
  return status;
}

}  // namespace

LineSearch find_line(os::File* file, std::string_view keyword, const text::LeadBytes& lead,
                     const reader::Options& options) {
  reader::PieceReader input{};
  // The bytes to look for are chosen from a sample of the file, where it can be read at an
  // offset.
  char sample[16 * 1024];
  const text::KeyPlan plan = text::plan_key(keyword, reader::sample_ahead(file, sample));
  if (!reader::open_reader(input, file, {}, options, {1, piece_bytes}, {note_first_hit, &plan}))
    return {0, true, input.error};
  LineSearch search{0, false, {}};
  std::int64_t before = 0;  // pieces in earlier runs
  for (;;) {
    reader::PieceRun run;
    const reader::ReadStatus status = reader::next_pieces(input, run);
    if (status == reader::ReadStatus::failed) search = {0, true, input.error};
    if (status != reader::ReadStatus::pieces) break;
    PieceCount count{run.begin, 0};
    if (search_run(count, run, plan, lead)) {
      search.line = before + count.pieces + 1;
      break;
    }
    before += count.pieces;
    if (run.last) break;
  }
  reader::close_reader(input);
  return search;
}

int run(int argc, char** argv) {
  os::init_code_page();
  const text::LeadBytes lead = os::system_lead_bytes();
  constexpr std::string_view usage = "[usage] hitjump path#keyword\n";
  if (argc != 2) return finish(usage, exit_usage);
  // The argument in the system's own text (wide on Windows), so that any path opens. The
  // keyword is searched in the file's bytes, in the code page; messages name the path there.
  const std::vector<os::NativeString> args = os::arguments(argc, argv);
  const os::NativeView argument = args[1];
  const std::size_t hash = text::mbs_rfind(argument, os::NativeChar('#'), lead);
  if (hash == os::NativeView::npos) return finish(usage, exit_usage);
  const os::NativeString path(argument.substr(0, hash));
  const std::string keyword = os::to_code_page(argument.substr(hash + 1));

  os::Error error;
  os::File* file = os::open_file(path.c_str(), error);
  if (!file) return finish("not found " + os::to_code_page(path) + "\n", exit_cannot_open);
  const LineSearch search = find_line(file, keyword, lead);
  os::close(file);
  // Without the whole file the line is not known: nothing is started.
  if (search.failed)
    return fail(
        "hitjump: cannot read " + os::to_code_page(path) + ": " + os::describe(search.error) + "\n",
        exit_io_error);
  const std::int64_t line = search.line == 0 ? 1 : search.line;

  os::File* settings = os::open_file(settings_path(args[0], lead).c_str(), error);
  if (!settings) return finish("not found hitjump.ini\n", exit_no_settings);
  char first_line[piece_bytes + 1];
  std::string_view pattern;
  const FirstLine first = read_first_line(settings, first_line, pattern, error);
  os::close(settings);
  if (first == FirstLine::read_failed)
    return fail("hitjump: cannot read hitjump.ini: " + os::describe(error) + "\n",
                exit_no_settings);
  if (first == FirstLine::no_byte) return finish("no command in hitjump.ini\n", exit_no_settings);

  // The template's bytes, in the code page, are filled in as native text with the path as
  // the system has it (on POSIX with "./" in front of a leading '-' or '+'). The echo and the
  // limit are those of the template filled in as a whole; POSIX starts the template's words
  // filled in one by one.
  const os::NativeString native_pattern = os::to_native(pattern);
  const os::NativeString filled_path = os::command_path(path);
  os::NativeChar command[text::command_limit + 1];
  const std::optional<os::NativeView> expanded =
      text::expand(os::NativeView(native_pattern), os::NativeView(filled_path), line, command);
  if (!expanded) return finish("command too long\n", exit_cannot_start);

  // Started first, echoed second, as the command stands.
  const bool started = os::start_command({*expanded, native_pattern, filled_path, line}, error);
  if (!os::write_stdout_native(*expanded, error))
    return fail("hitjump: cannot write to standard output: " + os::describe(error) + "\n",
                exit_io_error);
  if (!started) return finish("cannot start the command\n", exit_cannot_start);
  return finish("", exit_started);
}

}  // namespace hitjump
