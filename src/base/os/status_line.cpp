#include "base/os/common/registry.h"
#include "base/os/console.h"

// The status line of console.h, kept in the clean-up's registry: the lock
// orders each drawing against the clean-up, which clears the line and keeps
// the lock until the process ends.
namespace tallowmere::base::os {

void ShowStatusLine(std::string_view text) {
  common::ExclusiveHold hold;
  common::DrawStatusLine(text);
}

void ClearStatusLine() {
  common::ExclusiveHold hold;
  common::EraseStatusLine();
}

}  // namespace tallowmere::base::os
