// The text POSIX takes for paths and command lines: bytes, as main has its arguments. The lock
// and wake-up of two threads are the C++ library's, on pthreads.
#pragma once

#include <condition_variable>
#include <mutex>

namespace os {

using NativeChar = char;

using Mutex = std::mutex;
using ConditionVariable = std::condition_variable;

}  // namespace os
