#pragma once

#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

#include "base/os/process.h"
#include "base/result.h"

namespace tallowmere::audit {

// Every git child of a run, in one form: git found through PATH (never in
// the working directory), with the fixed prefix that designates the clone (in
// the form a child takes a path, base::os::ArgumentPath) and turns off path
// magic, file-system monitors and signature checks, then the subcommand and
// its arguments. Its environment is this process's less the entries that
// could point git at another repository, work tree or index, then the
// settings that forbid fetching, prompting, replacement refs, optional locks
// and every transport, which replace inherited entries of the same name.
base::os::Command gitCommand(const std::string& repo, const std::vector<std::string>& subcommand);

// Runs gitCommand with empty standard input and returns its standard
// output. A start failure or a non-zero exit reads
// "local git <subcommand>: <reason> (use a complete local clone; no fetch is performed)".
// A stop requested through `stop` ends git at once and fails the call.
base::Result<std::string> runGit(const std::string& repo, const std::vector<std::string>& subcommand,
                                 std::stop_token stop = {});

// The failure of a git subcommand, in the one shape every git failure takes:
// "local git <subcommand>: <reason> (use a complete local clone; no fetch is performed)".
base::Error gitFailure(std::string_view subcommand, std::string_view reason);

}  // namespace tallowmere::audit
