// POSIX backend: a whole text through an open iconv converter, a room of bytes at a time.
#include "os/iconv_text_posix.h"

#include <cerrno>

namespace os {

IconvOutcome convert_text(iconv_t convert, std::string_view text, std::string& out,
                          char stand_in) {
  constexpr std::size_t failed = static_cast<std::size_t>(-1);
  IconvOutcome outcome;
  char* in = const_cast<char*>(text.data());
  std::size_t in_left = text.size();
  char room[256];
  for (;;) {
    char* at = room;
    std::size_t room_left = sizeof room;
    // With nothing left to read, the call writes the sequence that closes the text.
    const std::size_t done = in_left > 0 ? ::iconv(convert, &in, &in_left, &at, &room_left)
                                         : ::iconv(convert, nullptr, nullptr, &at, &room_left);
    const int why = errno;
    out.append(room, static_cast<std::size_t>(at - room));
    if (done != failed) {
      if (done > 0) outcome.reversible = false;
      if (in_left == 0 && at == room) return outcome;
      continue;
    }
    if (why == E2BIG) continue;
    // No character here (EILSEQ), or one cut short at the end (EINVAL).
    outcome.whole = false;
    if (stand_in == '\0' || in_left == 0) return outcome;
    out += stand_in;
    ++in;
    --in_left;
  }
}

}  // namespace os
