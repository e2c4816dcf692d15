#include "base/os/process.h"

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <ctime>
#include <mutex>
#include <thread>

#include "base/os/common/children.h"
#include "base/os/common/registry.h"
#include "base/os/posix/errors.h"

extern char** environ;

namespace tallowmere::base::os {

namespace {

using common::kErrorTail;
using common::kReadChunk;

// When a child's output comes in reads this short, one after the other, the
// collecting loop pauses this long before it looks again (see Wait).
constexpr std::size_t kShortRead = 16 * 1024;
constexpr std::chrono::milliseconds kGatherPause{5};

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
  common::AppendKeepingTail(sink, std::string_view(buf, static_cast<std::size_t>(n)), cap);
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
  const std::string_view path = common::EnvValue(env, "PATH");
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

struct ChildProcess::State {
  std::string program;
  pid_t pid = -1;
  // Set under `reapMutex` when the child is reaped, after which its id may
  // be handed to another process: Interrupt, from another thread, reads it
  // under the same lock.
  bool reaped = false;
  std::mutex reapMutex;
  Fd in, out, err;
  // Input queued but not yet taken by the pipe, from `sent` on.
  std::string pending;
  std::size_t sent = 0;
  bool closeInput = false;
  std::string errorTail;
  common::ListedChild listing;

  void closeInputIfDone() {
    if (closeInput && sent == pending.size()) in.reset();
  }
  void sendSome();
  void pumpOnce(std::string& sink);
  int reap(int& status);
};

// Waits for the child's end and reaps it; 0, or the errno of the failed wait.
// The wait itself leaves the child unreaped, so that only the short reaping
// step needs the lock that Interrupt takes.
int ChildProcess::State::reap(int& status) {
  siginfo_t info{};
  while (::waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOWAIT) < 0) {
    if (errno != EINTR) break;
  }
  std::lock_guard<std::mutex> lock(reapMutex);
  int failure = 0;
  while (::waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) {
      failure = errno;
      break;
    }
  }
  reaped = true;
  return failure;
}

namespace {

// A write to a pipe whose reader is gone raises SIGPIPE, which would end the
// whole program; it is blocked on this thread for the call and a signal it
// raised is taken back, so the write just fails with EPIPE.
ssize_t writeWithoutSigpipe(int fd, const char* data, std::size_t size) {
  sigset_t pipeOnly, old, pendingBefore;
  sigemptyset(&pipeOnly);
  sigaddset(&pipeOnly, SIGPIPE);
  sigpending(&pendingBefore);
  const bool alreadyPending = sigismember(&pendingBefore, SIGPIPE) == 1;
  pthread_sigmask(SIG_BLOCK, &pipeOnly, &old);
  ssize_t n;
  do {
    n = ::write(fd, data, size);
  } while (n < 0 && errno == EINTR);
  const int err = errno;
  if (n < 0 && err == EPIPE && !alreadyPending) {
    const timespec zero{};
    while (::sigtimedwait(&pipeOnly, nullptr, &zero) < 0 && errno == EINTR) {
    }
  }
  pthread_sigmask(SIG_SETMASK, &old, nullptr);
  errno = err;
  return n;
}

}  // namespace

// Hands the pipe as much queued input as it takes without waiting. A child
// that no longer reads loses the rest: its output and exit tell the story.
void ChildProcess::State::sendSome() {
  while (in.get() >= 0 && sent < pending.size()) {
    const ssize_t n = writeWithoutSigpipe(in.get(), pending.data() + sent, pending.size() - sent);
    if (n < 0) {
      if (errno == EAGAIN || errno == EWOULDBLOCK) return;
      pending.clear();
      sent = 0;
      in.reset();
      return;
    }
    sent += static_cast<std::size_t>(n);
  }
  if (sent == pending.size()) {
    pending.clear();
    sent = 0;
  } else if (sent >= kReadChunk) {
    pending.erase(0, sent);  // a long stream keeps only what is still to go
    sent = 0;
  }
  closeInputIfDone();
}

// One round of waiting on the child: sends queued input, keeps the tail of
// standard error and appends what standard output has to `sink`. poll passes
// over an entry whose descriptor is negative: a closed pipe, or standard
// input with nothing queued.
void ChildProcess::State::pumpOnce(std::string& sink) {
  pollfd fds[3] = {{sent < pending.size() ? in.get() : -1, POLLOUT, 0}, {err.get(), POLLIN, 0}, {out.get(), POLLIN, 0}};
  if (fds[0].fd < 0 && fds[1].fd < 0 && fds[2].fd < 0) return;
  if (::poll(fds, 3, -1) < 0) return;  // EINTR: the caller comes round again
  if (fds[0].revents != 0) sendSome();
  if (fds[1].revents != 0 && !drain(err.get(), errorTail, kErrorTail)) err.reset();
  if (fds[2].revents != 0 && !drain(out.get(), sink, 0)) out.reset();
}

ChildProcess::ChildProcess() : state_(std::make_unique<State>()) {}

ChildProcess::~ChildProcess() { Kill(); }

bool ChildProcess::Start(const Command& command, std::string& startError) {
  State& s = *state_;
  s.program = ResolveProgram(command, startError);
  if (s.program.empty()) return false;
  auto startFailed = [&](const char* what, int err) {
    startError = std::string(what) + " " + s.program + ": " + posix::ErrnoText(err);
    return false;
  };

  Fd inRead, outWrite, errWrite;
  if (!makePipe(inRead, s.in) || !makePipe(s.out, outWrite) || !makePipe(s.err, errWrite)) {
    return startFailed("pipe for", errno);
  }
  // Our end of standard input never blocks: the child is fed only as fast as
  // it reads, while we keep reading what it answers.
  if (::fcntl(s.in.get(), F_SETFL, ::fcntl(s.in.get(), F_GETFL) | O_NONBLOCK) != 0) {
    return startFailed("pipe for", errno);
  }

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
  // The pipes are close-on-exec; dup2 onto 0-2 clears the flag for the
  // child's copies only.
  posix_spawn_file_actions_adddup2(&actions, inRead.get(), 0);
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

  int spawnErr = EINTR;  // the failure when an interrupt came first
  const bool started = s.listing.Start(this, [&] {
    pid_t pid = -1;
    spawnErr = ::posix_spawn(&pid, s.program.c_str(), &actions, &attr, argv.data(), envp.data());
    if (spawnErr != 0) return false;
    std::lock_guard<std::mutex> lock(s.reapMutex);
    s.pid = pid;
    return true;
  });
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attr);
  if (!started) {
    s.in.reset();
    s.out.reset();
    s.err.reset();
    return startFailed("fork/exec", spawnErr);
  }
  // Our copies of the child's ends (inRead, outWrite, errWrite) close here,
  // or the reads would never see the end.
  return true;
}

void ChildProcess::Write(std::string_view bytes) {
  State& s = *state_;
  if (s.in.get() < 0 || s.closeInput) return;
  s.pending.append(bytes);
  s.sendSome();
}

void ChildProcess::CloseInput() {
  state_->closeInput = true;
  state_->closeInputIfDone();
}

bool ChildProcess::Read(std::string& out) {
  State& s = *state_;
  const std::size_t before = out.size();
  while (s.out.get() >= 0) {
    s.pumpOnce(out);
    if (out.size() > before) return true;
  }
  return false;
}

ProcessResult ChildProcess::Wait() {
  State& s = *state_;
  ProcessResult result;
  if (s.pid < 0 || s.reaped) return result;
  result.started = true;
  CloseInput();
  // git log flushes its output after every commit: read as it comes, each of
  // those small writes would wake this thread, and on a virtual machine the
  // wake-ups slowed git itself by a tenth. Once the reads come short twice in
  // a row, a short pause lets the writes gather in the pipe; a child that
  // writes fast enough to fill it gives long reads and is never paused, and
  // a single short answer is not delayed.
  bool lastShort = false;
  while (s.out.get() >= 0 || s.err.get() >= 0) {
    const std::size_t before = result.output.size();
    s.pumpOnce(result.output);
    const bool isShort = result.output.size() - before < kShortRead;
    if (isShort && lastShort && s.out.get() >= 0) std::this_thread::sleep_for(kGatherPause);
    lastShort = isShort;
  }
  // A child that closed both outputs without reading all of its input gets
  // no more of it.
  s.in.reset();
  result.errorOutput = std::move(s.errorTail);

  int status = 0;
  const int err = s.reap(status);
  s.listing.Drop(this);
  if (err != 0) {
    result.started = false;
    result.startError = "wait " + s.program + ": " + posix::ErrnoText(err);
    return result;
  }
  if (WIFEXITED(status)) {
    result.exitCode = WEXITSTATUS(status);
  } else if (WIFSIGNALED(status)) {
    result.signal = WTERMSIG(status);
  }
  return result;
}

void ChildProcess::Kill() {
  State& s = *state_;
  // Until it is reaped the child's id cannot be reused, so the signal
  // reaches no other process.
  if (s.pid >= 0 && !s.reaped) {
    Interrupt();
    int status = 0;
    s.reap(status);
  }
  s.listing.Drop(this);
  s.in.reset();
  s.out.reset();
  s.err.reset();
  s.pending.clear();
  s.sent = 0;
}

void ChildProcess::Interrupt() {
  State& s = *state_;
  std::lock_guard<std::mutex> lock(s.reapMutex);
  if (s.pid >= 0 && !s.reaped) ::kill(s.pid, SIGKILL);
}

}  // namespace tallowmere::base::os
