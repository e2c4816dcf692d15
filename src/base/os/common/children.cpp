#include "base/os/common/children.h"

#include <algorithm>
#include <stop_token>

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

// The calls of process.h that are the same on every platform, over the
// platform's LookPath and ChildProcess.
namespace tallowmere::base::os {

std::string ResolveProgram(const Command& command, std::string& error) {
  auto nul = [](const std::string& s) { return s.find('\0') != std::string::npos; };
  if (nul(command.program) || std::any_of(command.args.begin(), command.args.end(), nul) ||
      std::any_of(command.env.begin(), command.env.end(), nul)) {
    error = "exec: \"" + command.program + "\": invalid argument (NUL byte)";
    return {};
  }
  return LookPath(command.program, command.env, error);
}

ProcessResult RunProcess(const Command& command, std::stop_token stop) {
  ChildProcess child;
  ProcessResult result;
  if (!child.Start(command, result.startError)) return result;
  // Runs at once if the stop came before the start.
  const std::stop_callback interrupt(stop, [&child] { child.Interrupt(); });
  return child.Wait();
}

}  // namespace tallowmere::base::os
