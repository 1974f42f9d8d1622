#include "text/fill_in.h"

namespace text {

namespace {

bool is_digit(char c) {
  return c >= '0' && c <= '9';
}

}  // namespace

std::string fill_in(std::string_view message, std::initializer_list<std::string_view> args) {
  std::string filled;
  std::size_t next = 0;  // the argument of the next "%s"
  auto put = [&](std::size_t index) {
    if (index < args.size()) filled += args.begin()[index];
  };
  for (std::size_t i = 0; i < message.size(); ++i) {
    const std::string_view rest = message.substr(i);
    if (rest.starts_with("%%")) {
      filled += '%';
      ++i;
      continue;
    }
    if (rest.starts_with("%s")) {
      put(next++);
      ++i;
      continue;
    }
    // "%N$s": digits, '$', 's'.
    std::size_t end = 1;
    std::size_t number = 0;  // held past the arguments' count once it is beyond it
    for (; end < rest.size() && is_digit(rest[end]); ++end)
      if (number <= args.size()) number = number * 10 + static_cast<std::size_t>(rest[end] - '0');
    if (rest[0] == '%' && end > 1 && rest.substr(end).starts_with("$s") && number > 0) {
      put(number - 1);
      i += end + 1;
      continue;
    }
    filled += message[i];
  }
  return filled;
}

}  // namespace text
