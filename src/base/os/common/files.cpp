#include "base/os/common/files.h"

namespace tallowmere::base::os::common {

Error PathError(std::string_view op, std::string_view path, std::string_view reason) {
  std::string message;
  message.reserve(op.size() + path.size() + reason.size() + 3);
  message.append(op).append(" ").append(path).append(": ").append(reason);
  return Fail(std::move(message));
}

}  // namespace tallowmere::base::os::common
