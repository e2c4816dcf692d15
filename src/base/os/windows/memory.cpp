#include "base/os/memory.h"

namespace tallowmere::base::os {

// Large pages on Windows need a privilege that an auditor's account does not
// hold, and its heap keeps freed memory for reuse on its own.
void ReserveHeap(std::size_t) {}

}  // namespace tallowmere::base::os
