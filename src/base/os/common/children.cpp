#include "base/os/common/children.h"

#include "base/os/process.h"

namespace tallowmere::base::os::common {

std::string_view EnvValue(const std::vector<std::string>& env, std::string_view name) {
  std::string_view value;
  for (const std::string& entry : env) {
    const std::string_view entryName = EnvName(entry);
    if (SameEnvName(entryName, name) && entry.size() > entryName.size()) {
      value = std::string_view(entry).substr(entryName.size() + 1);
    }
  }
  return value;
}

void AppendKeepingTail(std::string& sink, std::string_view bytes, std::size_t cap) {
  sink.append(bytes);
  if (cap != 0 && sink.size() > cap) sink.erase(0, sink.size() - cap);
}

}  // namespace tallowmere::base::os::common
