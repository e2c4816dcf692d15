#pragma once

#include <string>

namespace tallowmere::base::os::posix {

// The system's reason for an errno, in lower case as messages are written.
std::string ErrnoText(int err);

}  // namespace tallowmere::base::os::posix
