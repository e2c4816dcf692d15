#include "base/os/interrupt.h"

#include <chrono>
#include <thread>

#include "base/os/common/registry.h"

// The parts of the interrupt handling that are the same on every platform.
namespace tallowmere::base::os {

bool Interrupted() { return common::InterruptCause() != 0; }

void SettleInterrupt() {
  if (!Interrupted()) return;
  for (;;) std::this_thread::sleep_for(std::chrono::hours(1));
}

}  // namespace tallowmere::base::os
