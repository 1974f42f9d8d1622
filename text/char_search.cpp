#include "text/char_search.h"

namespace text {

std::size_t mbs_rfind_any(std::string_view text, std::string_view chars, const LeadBytes& lead) {
  std::size_t found = std::string_view::npos;
  for (std::size_t i = 0; i < text.size(); i += char_length(text, i, lead))
    if (chars.find(text[i]) != std::string_view::npos) found = i;
  return found;
}

std::size_t mbs_rfind(std::string_view text, char c, const LeadBytes& lead) {
  return mbs_rfind_any(text, std::string_view(&c, 1), lead);
}

std::size_t mbs_rfind_any(std::wstring_view text, std::wstring_view chars, const LeadBytes&) {
  return text.find_last_of(chars);
}

std::size_t mbs_rfind(std::wstring_view text, wchar_t c, const LeadBytes&) {
  return text.rfind(c);
}

std::size_t mbs_find(std::string_view text, std::string_view key, const LeadBytes& lead) {
  if (text.empty()) return std::string_view::npos;
  if (!has_lead_bytes(lead)) return text.find(key);
  // Candidates come from a byte search; only those at a character boundary count. The
  // boundary walk resumes where the previous candidate left it, so the text is walked once.
  std::size_t boundary = 0;
  for (std::size_t hit = text.find(key); hit != std::string_view::npos;
       hit = text.find(key, hit + 1)) {
    while (boundary < hit) boundary += char_length(text, boundary, lead);
    if (boundary == hit) return hit;
  }
  return std::string_view::npos;
}

bool at_char_start(const char* begin, const char* at, const LeadBytes& lead,
                   bool odd_before_begin) {
  bool odd = false;
  const char* p = at;
  while (p > begin && lead.lead[static_cast<unsigned char>(p[-1])]) {
    --p;
    odd = !odd;
  }
  if (p == begin) odd = odd != odd_before_begin;
  return !odd;
}

}  // namespace text
