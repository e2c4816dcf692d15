#include "base/os/cores.h"

#include "base/os/windows/system.h"

namespace tallowmere::base::os {

// The mask covers the process's processor group, which is where its threads
// run unless they are moved on purpose.
unsigned UsableCores() {
  DWORD_PTR process = 0;
  DWORD_PTR system = 0;
  if (!::GetProcessAffinityMask(::GetCurrentProcess(), &process, &system)) return 1;
  unsigned count = 0;
  for (; process != 0; process &= process - 1) ++count;
  return count > 0 ? count : 1u;
}

}  // namespace tallowmere::base::os
