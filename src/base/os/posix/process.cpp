#include "base/os/process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "base/os/posix/errors.h"

extern char** environ;

namespace tallowmere::base::os {

namespace {

// Standard error is never shown; a bounded tail is enough to diagnose.
constexpr std::size_t kErrorTail = 64 * 1024;
constexpr std::size_t kReadChunk = 64 * 1024;

class Fd {
 public:
  Fd() = default;
  explicit Fd(int fd) : fd_(fd) {}
  ~Fd() { reset(); }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  int get() const { return fd_; }
  void reset() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
  }
  void adopt(int fd) {
    if (fd == fd_) return;
    reset();
    fd_ = fd;
  }

 private:
  int fd_ = -1;
};

// Makes sure a descriptor is not 0, 1 or 2, so that mapping it onto the
// child's standard streams cannot clobber another of them.
int aboveStdio(int fd) {
  if (fd > 2) return fd;
  const int moved = ::fcntl(fd, F_DUPFD_CLOEXEC, 3);
  const int err = errno;
  ::close(fd);
  errno = err;
  return moved;
}

bool makePipe(Fd& readEnd, Fd& writeEnd) {
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC) != 0) return false;
  const int r = aboveStdio(fds[0]);
  const int w = aboveStdio(fds[1]);
  readEnd.adopt(r);
  writeEnd.adopt(w);
  return r >= 0 && w >= 0;
}

std::string_view envValue(const std::vector<std::string>& env, std::string_view name, bool& found) {
  found = false;
  std::string_view value;
  for (const std::string& entry : env) {
    if (EnvName(entry) == name && entry.size() > name.size()) {
      value = std::string_view(entry).substr(name.size() + 1);
      found = true;  // the last entry wins, as getenv sees it
    }
  }
  return value;
}

bool isExecutableFile(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return false;
  // A file we may not execute is passed over, as the shell's search does.
  return S_ISREG(st.st_mode) && (st.st_mode & 0111) != 0 && ::faccessat(AT_FDCWD, path.c_str(), X_OK, AT_EACCESS) == 0;
}

// Reads what is available into `sink`, keeping at most `cap` bytes (its
// tail) when cap is not zero; returns false at end of file or on error.
bool drain(int fd, std::string& sink, std::size_t cap) {
  char buf[kReadChunk];
  ssize_t n;
  do {
    n = ::read(fd, buf, sizeof buf);
  } while (n < 0 && errno == EINTR);
  if (n <= 0) return false;
  sink.append(buf, static_cast<std::size_t>(n));
  if (cap != 0 && sink.size() > cap) sink.erase(0, sink.size() - cap);
  return true;
}

}  // namespace

std::string_view EnvName(std::string_view entry) { return entry.substr(0, entry.find('=')); }

bool SameEnvName(std::string_view a, std::string_view b) { return a == b; }

std::vector<std::string> Environ() {
  std::vector<std::string> env;
  for (char** p = environ; p != nullptr && *p != nullptr; ++p) env.emplace_back(*p);
  return env;
}

std::string LookPath(std::string_view name, const std::vector<std::string>& env, std::string& error) {
  error.clear();
  const std::string quoted = "exec: \"" + std::string(name) + "\": ";
  if (name.find('/') != std::string_view::npos) {
    if (isExecutableFile(std::string(name))) return std::string(name);
    error = quoted + "no such executable file";
    return {};
  }
  bool found = false;
  const std::string_view path = envValue(env, "PATH", found);
  std::size_t start = 0;
  while (start <= path.size()) {
    std::size_t end = path.find(':', start);
    if (end == std::string_view::npos) end = path.size();
    const std::string_view dir = path.substr(start, end - start);
    start = end + 1;
    // An empty or relative entry would mean the working directory or a
    // folder below it: never a place to take a program from.
    if (dir.empty() || dir.front() != '/') continue;
    std::string candidate(dir);
    if (candidate.back() != '/') candidate += '/';
    candidate += name;
    if (isExecutableFile(candidate)) return candidate;
  }
  error = quoted + "executable file not found in $PATH";
  return {};
}

std::string FailureText(const ProcessResult& result) {
  if (!result.started) return result.startError;
  if (result.signal != 0) {
    std::string name = ::strsignal(result.signal) != nullptr ? ::strsignal(result.signal) : "unknown signal";
    if (!name.empty() && name[0] >= 'A' && name[0] <= 'Z') name[0] = static_cast<char>(name[0] - 'A' + 'a');
    return "signal: " + name;
  }
  if (result.exitCode != 0) return "exit status " + std::to_string(result.exitCode);
  return {};
}

ProcessResult RunProcess(const Command& command) {
  ProcessResult result;
  const std::string program = ResolveProgram(command, result.startError);
  if (program.empty()) return result;
  auto startFailed = [&](const char* what, int err) {
    result.startError = std::string(what) + " " + program + ": " + posix::ErrnoText(err);
    return result;
  };

  Fd devNull(::open("/dev/null", O_RDONLY | O_CLOEXEC));
  if (devNull.get() < 0) return startFailed("open /dev/null for", errno);
  devNull.adopt(aboveStdio(devNull.get()));
  Fd outRead, outWrite, errRead, errWrite;
  if (!makePipe(outRead, outWrite) || !makePipe(errRead, errWrite)) return startFailed("pipe for", errno);

  std::vector<char*> argv;
  argv.reserve(command.args.size() + 2);
  argv.push_back(const_cast<char*>(command.program.c_str()));
  for (const std::string& a : command.args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  std::vector<char*> envp;
  envp.reserve(command.env.size() + 1);
  for (const std::string& e : command.env) envp.push_back(const_cast<char*>(e.c_str()));
  envp.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawnattr_t attr;
  posix_spawn_file_actions_init(&actions);
  posix_spawnattr_init(&attr);
  // The pipes and /dev/null are close-on-exec; dup2 onto 0-2 clears the flag
  // for the child's copies only.
  posix_spawn_file_actions_adddup2(&actions, devNull.get(), 0);
  posix_spawn_file_actions_adddup2(&actions, outWrite.get(), 1);
  posix_spawn_file_actions_adddup2(&actions, errWrite.get(), 2);
  // The child starts with no blocked signals and default SIGPIPE handling,
  // whatever the caller arranged for itself.
  sigset_t none, defaults;
  sigemptyset(&none);
  sigemptyset(&defaults);
  sigaddset(&defaults, SIGPIPE);
  posix_spawnattr_setsigmask(&attr, &none);
  posix_spawnattr_setsigdefault(&attr, &defaults);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

  pid_t pid = -1;
  const int spawnErr = ::posix_spawn(&pid, program.c_str(), &actions, &attr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attr);
  if (spawnErr != 0) return startFailed("fork/exec", spawnErr);
  result.started = true;
  outWrite.reset();
  errWrite.reset();
  devNull.reset();

  // Both pipes are drained together: a child that fills its standard error
  // while we wait on standard output (or the reverse) would otherwise block.
  bool outOpen = true, errOpen = true;
  while (outOpen || errOpen) {
    pollfd fds[2];
    nfds_t n = 0;
    int outIdx = -1, errIdx = -1;
    if (outOpen) {
      outIdx = static_cast<int>(n);
      fds[n++] = pollfd{outRead.get(), POLLIN, 0};
    }
    if (errOpen) {
      errIdx = static_cast<int>(n);
      fds[n++] = pollfd{errRead.get(), POLLIN, 0};
    }
    if (::poll(fds, n, -1) < 0) {
      if (errno == EINTR) continue;
      break;  // cannot happen with valid descriptors; waitpid still reaps
    }
    if (outIdx >= 0 && fds[outIdx].revents != 0) outOpen = drain(outRead.get(), result.output, 0);
    if (errIdx >= 0 && fds[errIdx].revents != 0) errOpen = drain(errRead.get(), result.errorOutput, kErrorTail);
  }
  outRead.reset();
  errRead.reset();

  int status = 0;
  while (::waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) {
      result.exitCode = -1;
      result.signal = 0;
      result.started = false;
      result.startError = "wait " + program + ": " + posix::ErrnoText(errno);
      return result;
    }
  }
  if (WIFEXITED(status)) {
    result.exitCode = WEXITSTATUS(status);
  } else if (WIFSIGNALED(status)) {
    result.signal = WTERMSIG(status);
  }
  return result;
}

}  // namespace tallowmere::base::os
