// Messages with their arguments put in: a translated message comes from a catalogue file, so
// it is never handed to printf as a format.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

namespace text {

// message with each "%s" replaced by the next of args, each "%N$s" by the N-th (counted from
// 1; a translation may change their order so) and "%%" by '%'; an argument that is not there
// is put in as nothing, and any other '%' stays as it is. The arguments are put in as they
// are: a '%' in one is never read.
std::string fill_in(std::string_view message, std::initializer_list<std::string_view> args);

}  // namespace text
