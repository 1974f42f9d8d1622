// Environment variables named in a command template as %NAME%, put in before the path and the
// line number are filled in.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace text {

// The value of an environment variable by its name, or nullopt where it is not set.
template <class Char>
using EnvironmentLookup =
    std::function<std::optional<std::basic_string<Char>>(std::basic_string_view<Char>)>;

// pattern with each %NAME% whose NAME (two units or more, no '=') is set replaced by its value,
// every '%' of the value doubled so that expand() puts the value in as it stands. Read from
// the start: "%s", "%d" and "%%" are the placeholders of expand() wherever they stand, so that
// no name begins with 's', 'd' or '%'; a '%' that begins neither a placeholder nor a set name
// stays, and the reading goes on after it, so that a placeholder behind an unset name keeps
// its meaning. Char is char or wchar_t.
template <class Char>
std::basic_string<Char> put_in_environment(std::basic_string_view<Char> pattern,
                                           const EnvironmentLookup<Char>& lookup);

}  // namespace text
