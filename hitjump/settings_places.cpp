#include "hitjump/settings_places.h"

#include "text/paths.h"

namespace hitjump {

namespace {

constexpr char settings_name[] = "hitjump.ini";

}  // namespace

SettingsPlaces settings_places(os::NativeView argv0) {
  const text::LeadBytes lead = os::path_lead_bytes();
  os::NativeString dir(text::directory_part(argv0, os::path_separators, lead));
  if (dir.empty()) {
    const os::NativeString exe = os::executable_path();
    dir = text::directory_part(exe, os::path_separators, lead);
  }
  const os::NativeString name = os::to_native(settings_name);
  const os::NativeString user = os::user_config_dir();
  const os::NativeString system = os::system_config_dir();
  return {dir + name, user.empty() ? user : user + os::to_native("/hitjump/") + name,
          system.empty() ? system : system + os::to_native("/") + name};
}

SettingsFile open_settings(const SettingsPlaces& places) {
  for (std::size_t place = 0; place < places.size(); ++place) {
    if (places[place].empty()) continue;
    os::Error error;
    bool not_regular = false;
    if (os::File* file = os::open_regular_file(places[place].c_str(), error, not_regular))
      return {Found::file, file, place, {}};
    if (not_regular) return {Found::not_regular, nullptr, place, {}};
    if (!os::no_file_there(error)) return {Found::unreadable, nullptr, place, error};
  }
  return {Found::none, nullptr, places.size(), {}};
}

std::string places_line(const SettingsPlaces& places) {
  std::string line = "hitjump: no hitjump.ini in ";
  std::size_t named = 0, used = 0;
  for (const os::NativeString& place : places) used += place.empty() ? 0 : 1;
  for (const os::NativeString& place : places) {
    if (place.empty()) continue;
    if (named > 0) line += named + 1 == used ? " or " : ", ";
    line += os::to_code_page(place);
    ++named;
  }
  return line + "\n";
}

}  // namespace hitjump
