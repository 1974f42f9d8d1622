// The text Windows takes for paths and command lines: UTF-16 units, through the wide calls
// (CreateFileW, CreateProcessW), which hold any name, unlike the ANSI code page.
#pragma once

#include <mutex>

namespace os {

using NativeChar = wchar_t;

// The lock and wake-up of two threads: the system's slim reader/writer lock and condition
// variable, which wait in the process (Wine: on futexes), where the C++ library's (winpthreads)
// wait on kernel objects, a round trip to Wine's server each. Each is one pointer, zero when
// free (SRWLOCK_INIT, CONDITION_VARIABLE_INIT); windows.h stays out of the headers.
struct Mutex {
  void* srw = nullptr;
  Mutex() = default;
  Mutex(const Mutex&) = delete;
  Mutex& operator=(const Mutex&) = delete;
  void lock();
  void unlock();
};

struct ConditionVariable {
  void* condition = nullptr;
  ConditionVariable() = default;
  ConditionVariable(const ConditionVariable&) = delete;
  ConditionVariable& operator=(const ConditionVariable&) = delete;
  void notify_one();
  // May return without a notify, as std::condition_variable may.
  void wait(std::unique_lock<Mutex>& lock);
  template <class Predicate>
  void wait(std::unique_lock<Mutex>& lock, Predicate done) {
    while (!done()) wait(lock);
  }
};

}  // namespace os
