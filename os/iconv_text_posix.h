// POSIX backend: a whole text through an open iconv converter.
#pragma once

#include <iconv.h>

#include <string>
#include <string_view>

namespace os {

// What converting a whole text met.
struct IconvOutcome {
  bool whole = true;       // every byte was read as part of a character of the source
  bool reversible = true;  // no character became a look-alike (glibc counts those)
};

// Appends text, converted by convert, to out, with the converter's closing sequence. A byte
// that begins no character of the source, or a character cut short at the end, becomes
// stand_in and the conversion goes on after it; where stand_in is '\0' the conversion ends
// there.
IconvOutcome convert_text(iconv_t convert, std::string_view text, std::string& out,
                          char stand_in);

}  // namespace os
