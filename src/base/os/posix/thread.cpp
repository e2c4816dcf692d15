#include "base/os/thread.h"

#include <sys/resource.h>
#include <unistd.h>

namespace tallowmere::base::os {

namespace {

// A nice value that leaves a competing thread of normal priority about nine
// tenths of a shared core.
constexpr int kLowered = 10;

}  // namespace

void LowerThreadPriority() {
#ifdef __linux__
  // Linux keeps a nice value per thread, addressed by the thread's id; other
  // systems would apply it to the whole process, git children included.
  (void)::setpriority(PRIO_PROCESS, static_cast<id_t>(::gettid()), kLowered);
#endif
}

}  // namespace tallowmere::base::os
