#include "base/os/posix/errors.h"

#include <cctype>
#include <cstring>

namespace tallowmere::base::os::posix {

std::string ErrnoText(int err) {
  std::string text = std::strerror(err);
  if (!text.empty()) text[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(text[0])));
  return text;
}

}  // namespace tallowmere::base::os::posix
