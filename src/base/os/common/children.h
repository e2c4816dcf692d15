#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// What the POSIX and Windows child-process code shares. children.cpp also
// holds the calls of process.h written once over the platform's LookPath and
// ChildProcess (ResolveProgram, RunProcess). Internal to base/os.
namespace tallowmere::base::os::common {

// A child's standard error is never shown; a bounded tail is enough to
// diagnose.
inline constexpr std::size_t kErrorTail = 64 * 1024;
// The most one read of a child's pipe takes, and one write to it hands over.
inline constexpr std::size_t kReadChunk = 64 * 1024;

// The value of the variable name in env ("NAME=value" entries, names compared
// as SameEnvName does); the last entry wins, as the system's own lookup
// sees it. Empty when there is none. The view points into env.
std::string_view EnvValue(const std::vector<std::string>& env, std::string_view name);

// Appends bytes to sink, keeping only its last cap bytes when cap is not zero.
void AppendKeepingTail(std::string& sink, std::string_view bytes, std::size_t cap);

}  // namespace tallowmere::base::os::common
