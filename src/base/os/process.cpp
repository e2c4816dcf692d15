#include "base/os/process.h"

#include <algorithm>
#include <stop_token>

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

ProcessResult RunProcess(const Command& command, std::stop_token stop) {
  ChildProcess child;
  ProcessResult result;
  if (!child.Start(command, result.startError)) return result;
  // Runs at once if the stop came before the start.
  const std::stop_callback interrupt(stop, [&child] { child.Interrupt(); });
  return child.Wait();
}

}  // namespace tallowmere::base::os
