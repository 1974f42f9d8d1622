/*
 * Builds the list of candidate places for hitjump.ini, opens the first usable one, and words the
 * message for when none is found. open_settings checks each non-empty place in order, and
 * places_line picks a translated wording by how many places are named.
 */
#include "hitjump/settings_places.h"

#include "os/gettext.h"
#include "text/fill_in.h"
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
    // A non-regular entry stops the search before its error is looked at; any error other than a
    // missing file stops it too, carrying that error.
    if (not_regular) return {Found::not_regular, nullptr, place, {}};
    if (!os::no_file_there(error)) return {Found::unreadable, nullptr, place, error};
  }
  // place is set to places.size() here, one past the last place.
  return {Found::none, nullptr, places.size(), {}};
}

std::string places_line(const SettingsPlaces& places) {
  // A message for each number of places, so that a translation words the list as its
  // language does. The program's own folder is always among them.
  constexpr std::array<const char*, 3> by_count = {
      N_("hitjump: no hitjump.ini in %s\n"),
      N_("hitjump: no hitjump.ini in %s or %s\n"),
      N_("hitjump: no hitjump.ini in %s, %s or %s\n"),
  };
  static_assert(by_count.size() == std::tuple_size_v<SettingsPlaces>);
  std::array<std::string, by_count.size()> named;
  std::size_t count = 0;
  for (const os::NativeString& place : places)
    if (!place.empty()) named[count++] = os::to_code_page(place);
  // With no place named there is no list, and the text is empty.
  if (count == 0) return "";
  // count picks the wording: two places give "hitjump: no hitjump.ini in A or B", the unused third
  // value being an empty string.
  return text::fill_in(os::translated(by_count[count - 1]), {named[0], named[1], named[2]});
}

}  // namespace hitjump
