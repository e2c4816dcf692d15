/*
 * Builds the command line and environment of git children, runs one to its end when only its
 * output is wanted, and words their failures.
 */
#include "audit/git/run_git.h"

#include <algorithm>
#include <array>
#include <string_view>
#include <utility>

namespace tallowmere::audit {

namespace {

constexpr std::array<std::string_view, 3> kRemoved = {"GIT_DIR", "GIT_WORK_TREE", "GIT_INDEX_FILE"};
constexpr std::array<std::string_view, 5> kAdded = {"GIT_NO_LAZY_FETCH=1", "GIT_NO_REPLACE_OBJECTS=1",
                                                    "GIT_TERMINAL_PROMPT=0", "GIT_OPTIONAL_LOCKS=0",
                                                    "GIT_ALLOW_PROTOCOL="};

}  // namespace

base::os::Command gitCommand(const std::string& repo, const std::vector<std::string>& subcommand) {
  base::os::Command command{"git",
                            {"-C", base::os::ArgumentPath(repo), "--literal-pathspecs", "-c", "core.fsmonitor=false",
                             "-c", "log.showSignature=false"},
                            {}};
  // git reads its own options only before the subcommand, so the fixed ones come first; a caller
  // may begin with further -c options of its own.
  command.args.insert(command.args.end(), subcommand.begin(), subcommand.end());
  for (std::string& entry : base::os::Environ()) {
    const std::string_view name = base::os::EnvName(entry);
    // Compares names without values: an inherited GIT_TERMINAL_PROMPT=1 is left out, and the added
    // GIT_TERMINAL_PROMPT=0 is then the only entry of that name.
    auto same = [&](std::string_view other) { return base::os::SameEnvName(name, base::os::EnvName(other)); };
    if (std::none_of(kRemoved.begin(), kRemoved.end(), same) && std::none_of(kAdded.begin(), kAdded.end(), same)) {
      // The name is a view of this entry, so the entry is moved only after the last comparison.
      command.env.push_back(std::move(entry));
    }
  }
  command.env.insert(command.env.end(), kAdded.begin(), kAdded.end());
  return command;
}

base::Result<std::string> runGit(const std::string& repo, const std::vector<std::string>& subcommand,
                                 std::stop_token stop) {
  base::os::ProcessResult result = base::os::RunProcess(gitCommand(repo, subcommand), stop);
  if (!result.Succeeded()) {
    // The first argument names the failure, so callers should put the subcommand itself there, not
    // an option.
    return gitFailure(subcommand.empty() ? std::string_view() : subcommand.front(), base::os::FailureText(result));
  }
  // Moved explicitly, because a member of a local is not moved on return by itself.
  return std::move(result.output);
}

base::Error gitFailure(std::string_view subcommand, std::string_view reason) {
  return base::Fail("local git " + std::string(subcommand) + ": " + std::string(reason) +
                    " (use a complete local clone; no fetch is performed)");
}

}  // namespace tallowmere::audit
