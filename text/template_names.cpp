/*
 * Replaces each %NAME% in a command template with the environment value of NAME and leaves the %s,
 * %d and %% placeholders as they stand. put_in_environment copies the pattern from left to right.
 * At each '%' that opens no placeholder, value_at finds the closing '%' and asks the lookup. The
 * scan jumps past that closing '%' only when a value was put in. The template is built for char
 * and wchar_t.
 */
#include "text/template_names.h"

namespace text {

namespace {

template <class Char>
bool is_placeholder(Char conversion) {
  return conversion == Char('s') || conversion == Char('d') || conversion == Char('%');
}

// The value of the name that the '%' at i opens and the next '%' closes, where that is set;
// end is set to the closing '%'.
template <class Char>
std::optional<std::basic_string<Char>> value_at(std::basic_string_view<Char> pattern,
                                                std::size_t i, const EnvironmentLookup<Char>& lookup,
                                                std::size_t& end) {
  end = pattern.find(Char('%'), i + 1);
  if (end == std::basic_string_view<Char>::npos) return std::nullopt;
  const std::basic_string_view<Char> name = pattern.substr(i + 1, end - i - 1);
  if (name.size() < 2 || name.find(Char('=')) != std::basic_string_view<Char>::npos)
    return std::nullopt;
  return lookup(name);
}

}  // namespace

template <class Char>
std::basic_string<Char> put_in_environment(std::basic_string_view<Char> pattern,
                                           const EnvironmentLookup<Char>& lookup) {
  std::basic_string<Char> out;
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    if (pattern[i] != Char('%')) {
      out += pattern[i];
      continue;
    }
    // Checked before any name, so in "%s%HOME%" the first '%' is the placeholder %s and never
    // opens a name "s".
    if (i + 1 < pattern.size() && is_placeholder(pattern[i + 1])) {
      out.append(pattern.substr(i, 2));
      ++i;
      continue;
    }
    std::size_t end = 0;
    const std::optional<std::basic_string<Char>> value = value_at(pattern, i, lookup, end);
    if (!value) {
      // An unset or too-short name, or no closing '%', copies only this '%' and resumes at the
      // next unit: in "%X%s" the name "X" is too short, so the second '%' still opens %s.
      out += Char('%');
      continue;
    }
    for (const Char c : *value) {
      if (c == Char('%')) out += Char('%');
      out += c;
    }
    i = end;
  }
  return out;
}

template std::string put_in_environment(std::string_view, const EnvironmentLookup<char>&);
template std::wstring put_in_environment(std::wstring_view, const EnvironmentLookup<wchar_t>&);

}  // namespace text
