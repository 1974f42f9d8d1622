/*
 * Picks a legacy double-byte codeset from a locale name's language, and for Chinese from its
 * territory too.
 */
#include "text/encoding_guess.h"

namespace text {

std::string_view legacy_codeset_of_language(std::string_view locale_name) {
  const std::string_view language = locale_name.substr(0, locale_name.find_first_of("_.@"));
  if (language == "ja") return "CP932";
  if (language == "ko") return "CP949";
  if (language != "zh") return {};
  // The rest starts right after the language, so "zh_TW.UTF-8" gives "_TW.UTF-8" and CP950, while
  // "zh" alone gives CP936.
  const std::string_view rest = locale_name.substr(language.size());
  const bool traditional = rest.starts_with("_TW") || rest.starts_with("_HK") ||
                           rest.starts_with("_MO");
  return traditional ? "CP950" : "CP936";
}

}  // namespace text
