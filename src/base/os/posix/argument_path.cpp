#include "base/os/process.h"

namespace tallowmere::base::os {

std::string ArgumentPath(const std::string& path) { return path; }

}  // namespace tallowmere::base::os
