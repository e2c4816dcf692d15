#pragma once

// The program under test (TM_BINARY) started as a process of its own, for the
// tests that must send it signals or give it other streams than run's. POSIX
// only.
#ifndef _WIN32
#include <fcntl.h>
#include <spawn.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <utility>
#include <vector>

extern char** environ;

namespace tallowmere::testing {

// Where one of the started program's output streams goes: the file at path,
// created or emptied, or else the open descriptor fd.
struct Sink {
  static Sink File(std::string path) { return {std::move(path), -1}; }
  static Sink Descriptor(int fd) { return {std::string(), fd}; }
  std::string path;
  int fd = -1;
};

// The test's own environment as "NAME=value" entries.
inline std::vector<std::string> OwnEnvironment() {
  std::vector<std::string> env;
  for (char** p = environ; *p != nullptr; ++p) env.emplace_back(*p);
  return env;
}

// Starts the program with args (after its name), standard output and error
// going to out and err, and the environment env. Its pid, or -1 when it could
// not be started.
inline pid_t SpawnProgram(const std::vector<std::string>& args, const Sink& out, const Sink& err,
                          std::vector<std::string> env = OwnEnvironment()) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  for (const auto& [stream, sink] : {std::pair{1, &out}, std::pair{2, &err}}) {
    if (sink->fd >= 0) {
      posix_spawn_file_actions_adddup2(&actions, sink->fd, stream);
    } else {
      posix_spawn_file_actions_addopen(&actions, stream, sink->path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    }
  }
  std::vector<std::string> argv = {TM_BINARY};
  argv.insert(argv.end(), args.begin(), args.end());
  std::vector<char*> cargv;
  for (std::string& a : argv) cargv.push_back(a.data());
  cargv.push_back(nullptr);
  std::vector<char*> cenv;
  for (std::string& e : env) cenv.push_back(e.data());
  cenv.push_back(nullptr);
  pid_t pid = -1;
  const int failed = ::posix_spawn(&pid, cargv[0], &actions, nullptr, cargv.data(), cenv.data());
  posix_spawn_file_actions_destroy(&actions);
  return failed == 0 ? pid : -1;
}

// Waits for the started program's end: its status as waitpid gives it.
inline int WaitForProgram(pid_t pid) {
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  return status;
}

}  // namespace tallowmere::testing
#endif
