#include "base/os/thread.h"

#include "base/os/windows/system.h"

namespace tallowmere::base::os {

void LowerThreadPriority() { (void)::SetThreadPriority(::GetCurrentThread(), THREAD_PRIORITY_BELOW_NORMAL); }

}  // namespace tallowmere::base::os
