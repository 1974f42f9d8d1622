/*
 * Both overloads cut a path just after its last separator, as mbs_rfind_any finds it. With "/" as
 * separator, "a/b/c" gives "a/b/"; a path with no separator gives an empty view.
 */
#include "text/paths.h"

namespace text {

std::string_view directory_part(std::string_view path, std::string_view separators,
                                const LeadBytes& lead) {
  const std::size_t last = mbs_rfind_any(path, separators, lead);
  return last == std::string_view::npos ? std::string_view() : path.substr(0, last + 1);
}

std::wstring_view directory_part(std::wstring_view path, std::wstring_view separators,
                                 const LeadBytes& lead) {
  const std::size_t last = mbs_rfind_any(path, separators, lead);
  return last == std::wstring_view::npos ? std::wstring_view() : path.substr(0, last + 1);
}

}  // namespace text
