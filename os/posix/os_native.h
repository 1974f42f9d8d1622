// The text POSIX takes for paths and command lines: bytes, as main has its arguments.
#pragma once

namespace os {

using NativeChar = char;

}  // namespace os
