// The editor that hitjump.ini names in bench/run --windows: it returns at once, so that the
// timings hold hitjump's own work and not an editor's. A GUI program (-mwindows) that opens
// no window: Windows gives it no console, and hitjump does not wait for it.
#include <windows.h>

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
  return 0;
}
