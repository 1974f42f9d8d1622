/*
 * Decodes bytes to UTF-8 with iconv, taking at each position the shortest prefix of one to four
 * bytes that converts; where none does, it writes one U+FFFD and steps one byte.
 */
#include <iconv.h>

#include <cerrno>

#include "model.h"

namespace model {

std::string decoded_one_by_one(const char* from, std::string_view in) {
  const iconv_t decode = iconv_open("UTF-8", from);
  std::string out;
  for (std::size_t at = 0; at < in.size();) {
    std::size_t used = 0;
    bool cut = false;  // the bytes tried begin a character they do not end
    for (std::size_t n = 1; n <= 4 && at + n <= in.size() && used == 0; ++n) {
      // Clears any state left by a failed try, so each prefix is decoded fresh.
      iconv(decode, nullptr, nullptr, nullptr, nullptr);
      std::string bytes(in.substr(at, n));
      char* p = bytes.data();
      std::size_t left = n;
      char shown[16];
      char* to = shown;
      std::size_t room = sizeof shown;
      cut = false;
      if (iconv(decode, &p, &left, &to, &room) != static_cast<std::size_t>(-1)) {
        out.append(shown, static_cast<std::size_t>(to - shown));
        used = n;
      } else if (errno == EINVAL) {
        cut = true;
      } else {
        break;
      }
    }
    if (used == 0) out += "\xEF\xBF\xBD";
    // For "A\xE3\x82": at 1 both tries end in EINVAL and 1+4 > 3, so the cut tail gives a single
    // U+FFFD.
    if (used == 0 && cut && at + 4 > in.size()) break;  // in ends inside the character
    at += used == 0 ? 1 : used;
  }
  iconv_close(decode);
  return out;
}

}  // namespace model
