// Win32 backend, the stack protector's canary and the end of a run whose check failed, in place
// of those of GCC's libssp, which draws the canary with CryptGenRandom: its provider loads
// a dozen libraries (advapi32, rsaenh, crypt32, user32, gdi32 and more) at every start, more
// than the rest of a program's start-up. The canary is drawn here as the Microsoft C run-time
// draws its security cookie, from the clocks, the process and thread ids and the addresses
// that the system randomises (ASLR), with kernel32 alone. Linked into each program, ahead of
// libssp, whose fortified calls end in __chk_fail here. Compiled without the stack protector:
// it sets the value that the protector checks.
#include <windows.h>

#include <cstdint>
#include <cstring>

extern "C" {

// libssp's names: the compiler compares each protected frame's copy with this value.
void* __stack_chk_guard = nullptr;

[[noreturn]] void __stack_chk_fail();
[[noreturn]] void __chk_fail();

}  // extern "C"

namespace {

// Writes the message to standard error and ends the process at once, with the status that
// Windows gives a failed stack check (STATUS_STACK_BUFFER_OVERRUN); nothing more of the
// damaged process runs.
[[noreturn]] void end_run(const char* message) {
  DWORD written = 0;
  WriteFile(GetStdHandle(STD_ERROR_HANDLE), message, static_cast<DWORD>(std::strlen(message)),
            &written, nullptr);
  TerminateProcess(GetCurrentProcess(), 0xC0000409);
  for (;;) {
  }
}

// Mixes the bits of x so that each bit of the result depends on each of x (splitmix64).
std::uint64_t mixed(std::uint64_t x) {
  x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9u;
  x = (x ^ (x >> 27)) * 0x94D049BB133111EBu;
  return x ^ (x >> 31);
}

// Before the programs' own code: the C run-time runs constructors before wmain.
__attribute__((constructor)) void draw_canary() {
  FILETIME now;
  GetSystemTimeAsFileTime(&now);
  LARGE_INTEGER counter;
  QueryPerformanceCounter(&counter);
  const int on_stack = 0;
  std::uint64_t seed = (std::uint64_t(now.dwHighDateTime) << 32 | now.dwLowDateTime);
  seed = mixed(seed ^ static_cast<std::uint64_t>(counter.QuadPart));
  seed = mixed(seed ^ (std::uint64_t(GetCurrentProcessId()) << 32 | GetCurrentThreadId()));
  seed = mixed(seed ^ GetTickCount64());
  seed = mixed(seed ^ reinterpret_cast<std::uintptr_t>(&on_stack));
  seed = mixed(seed ^ reinterpret_cast<std::uintptr_t>(&__stack_chk_guard));
  __stack_chk_guard = reinterpret_cast<void*>(static_cast<std::uintptr_t>(seed));
}

}  // namespace

void __stack_chk_fail() {
  end_run("*** stack smashing detected ***: terminated\n");
}

void __chk_fail() {
  end_run("*** buffer overflow detected ***: terminated\n");
}
