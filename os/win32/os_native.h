// The text Windows takes for paths and command lines: UTF-16 units, through the wide calls
// (CreateFileW, CreateProcessW), which hold any name, unlike the ANSI code page.
#pragma once

namespace os {

using NativeChar = wchar_t;

}  // namespace os
