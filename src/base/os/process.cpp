#include "base/os/process.h"

#include <algorithm>

// The parts of running a child that are the same on every platform.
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

ProcessResult RunProcess(const Command& command) {
  ChildProcess child;
  ProcessResult result;
  if (!child.Start(command, result.startError)) return result;
  return child.Wait();
}

}  // namespace tallowmere::base::os
