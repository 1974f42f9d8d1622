/*
 * Finds hitjump.ini and reads its first line. settings_places builds up to three candidate paths,
 * open_settings returns the first that opens, and places_line lists the non-empty ones.
 * read_first_line draws runs from a piece reader and keeps the first piece of the first run that
 * holds bytes.
 */
#include "hitjump/settings.h"

#include <cstring>

#include "reader/piece_reader.h"
#include "reader/pieces.h"
#include "text/paths.h"

namespace hitjump {

namespace {

constexpr char settings_name[] = "hitjump.ini";

}  // namespace

FirstLine read_first_line(os::File* file, char (&line)[piece_bytes + 1], std::string_view& text,
                          os::Error& error) {
  reader::Options options;
  options.block_bytes = piece_bytes + 1;
  options.ahead = reader::Ahead::never;
  reader::PieceReader input{};
  reader::open_reader(input, file, {}, options, {1, piece_bytes}, {});
  // Stays no_byte if the reader ends before any run holds bytes; a failed read sets error and
  // read_failed, and the loop then ends on the status check that follows.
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
          reader::piece_starting_at(run.begin, run.end, piece_bytes, run.begin, false);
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

SettingsPlaces settings_places(os::NativeView argv0) {
  const text::LeadBytes lead = os::path_lead_bytes();
  os::NativeString dir(text::directory_part(argv0, os::path_separators, lead));
  // A bare program name has no directory part, so the running program's own path supplies it.
  if (dir.empty()) {
    const os::NativeString exe = os::executable_path();
    dir = text::directory_part(exe, os::path_separators, lead);
  }
  const os::NativeString name = os::to_native(settings_name);
  const os::NativeString user = os::user_config_dir();
  const os::NativeString system = os::system_config_dir();
  // An empty folder leaves its place empty, so no path is built from the separator and name alone.
  return {dir + name, user.empty() ? user : user + os::to_native("/hitjump/") + name,
          system.empty() ? system : system + os::to_native("/") + name};
}

os::File* open_settings(const SettingsPlaces& places) {
  for (const os::NativeString& place : places) {
    if (place.empty()) continue;
    os::Error ignored;
    // Any open failure, whatever its error, moves on to the next place.
    if (os::File* file = os::open_file(place.c_str(), ignored)) return file;
  }
  return nullptr;
}

std::string places_line(const SettingsPlaces& places) {
  std::string line = "hitjump: no hitjump.ini in ";
  std::size_t named = 0, used = 0;
  for (const os::NativeString& place : places) used += place.empty() ? 0 : 1;
  for (const os::NativeString& place : places) {
    if (place.empty()) continue;
    // With places A, B and C: B gets ", " (named 1, used 3) and C gets " or " (named 2 plus 1
    // equals used), giving "A, B or C".
    if (named > 0) line += named + 1 == used ? " or " : ", ";
    line += os::to_code_page(place);
    ++named;
  }
  return line + "\n";
}

}  // namespace hitjump
