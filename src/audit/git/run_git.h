#pragma once

#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"

namespace tallowmere::audit {

// The environment git runs with: the inherited entries less those that could
// point it at another repository, work tree or index, then the settings that
// forbid fetching, prompting, replacement refs, optional locks and every
// transport, which replace inherited entries of the same name.
std::vector<std::string> gitEnvironment(const std::vector<std::string>& inherited);

// The full argument list: the fixed prefix that designates the clone (in the
// form a child takes a path, base::os::ArgumentPath) and turns off path magic, file-system monitors and signature checks, then the
// subcommand and its arguments.
std::vector<std::string> gitArguments(const std::string& repo, const std::vector<std::string>& subcommand);

// Runs git (found through PATH, never in the working directory) on the clone
// with empty standard input and returns its standard output. A start failure
// or a non-zero exit reads
// "local git <subcommand>: <reason> (use a complete local clone; no fetch is performed)".
// A stop requested through `stop` ends git at once and fails the call.
base::Result<std::string> runGit(const std::string& repo, const std::vector<std::string>& subcommand,
                                 std::stop_token stop = {});

// The failure of a git subcommand, in the one shape every git failure takes:
// "local git <subcommand>: <reason> (use a complete local clone; no fetch is performed)".
base::Error gitFailure(std::string_view subcommand, std::string_view reason);

}  // namespace tallowmere::audit
