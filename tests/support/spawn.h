#pragma once

// The program under test started as a process of its own, for the tests that
// must send it signals or give it other streams than run's. POSIX only.
#ifndef _WIN32
#include <spawn.h>
#include <sys/types.h>
#include <unistd.h>

#include <string>
#include <vector>

namespace tallowmere::testing {

// Starts the program at binary with args (after its name), its streams as
// `actions` arrange them and the environment `env` (the test's own by
// default). Its pid, or -1 when it could not be started.
inline pid_t SpawnProgram(const std::string& binary, const std::vector<std::string>& args,
                          const posix_spawn_file_actions_t& actions, char* const* env = environ) {
  std::vector<std::string> argv = {binary};
  argv.insert(argv.end(), args.begin(), args.end());
  std::vector<char*> cargv;
  for (std::string& a : argv) cargv.push_back(a.data());
  cargv.push_back(nullptr);
  pid_t pid = -1;
  if (::posix_spawn(&pid, cargv[0], &actions, nullptr, cargv.data(), env) != 0) return -1;
  return pid;
}

}  // namespace tallowmere::testing
#endif
