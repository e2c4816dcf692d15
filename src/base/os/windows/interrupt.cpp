#include "base/os/windows/system.h"

#include <cstdint>

#include "base/os/common/registry.h"
#include "base/os/interrupt.h"

namespace tallowmere::base::os {

namespace {

// What a console program ended by Ctrl-C returns; not every mingw-w64
// header names it.
constexpr UINT kControlCExit = 0xC000013AU;

// The system calls this on a thread of its own, so the clean-up runs right
// here; a second event meanwhile waits on the clean-up's lock until the end.
BOOL WINAPI onControl(DWORD event) {
  switch (event) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT:
    case CTRL_CLOSE_EVENT:
      break;
    default:
      return FALSE;  // logoff and shutdown reach services only
  }
  common::NoteInterrupt(static_cast<int>(event) + 1);
  common::CleanUpAndEnd();
}

}  // namespace

void HandleInterrupts() { (void)SetConsoleCtrlHandler(onControl, TRUE); }

namespace common {

void EndProcess(int) { ExitProcess(kControlCExit); }

}  // namespace common

}  // namespace tallowmere::base::os
