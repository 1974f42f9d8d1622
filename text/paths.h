// Paths as text.
#pragma once

#include <string_view>

#include "text/char_search.h"

namespace text {

// The directory part of path, up to and including its last separator (any byte of
// separators that begins a character); empty when it has none.
std::string_view directory_part(std::string_view path, std::string_view separators,
                                const LeadBytes& lead);
// The same for a wide path (UTF-16 units), where lead is not needed.
std::wstring_view directory_part(std::wstring_view path, std::wstring_view separators,
                                 const LeadBytes& lead);

}  // namespace text
