#include "base/os/interrupt.h"

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <system_error>
#include <thread>

#include "base/os/common/registry.h"

namespace tallowmere::base::os {

namespace {

constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP};

// The pipe's write end, for the handler; set before any handler is installed
// and never closed.
int gWake = -1;

// Only what is async-signal-safe: the atomic and one write, which never
// blocks (the write end does not wait; a full pipe already holds a wake-up).
void onSignal(int signal) {
  const int saved = errno;
  common::NoteInterrupt(signal);
  const char byte = 1;
  (void)!::write(gWake, &byte, 1);
  errno = saved;
}

void watch(int wakeRead) {
  // Standard error may be a pipe whose reader is gone; the signal that ends
  // the process must be the interrupt's, not SIGPIPE.
  sigset_t pipeOnly;
  sigemptyset(&pipeOnly);
  sigaddset(&pipeOnly, SIGPIPE);
  pthread_sigmask(SIG_BLOCK, &pipeOnly, nullptr);
  char byte = 0;
  for (;;) {
    const ssize_t n = ::read(wakeRead, &byte, 1);
    if (n == 1) break;
    if (n < 0 && errno == EINTR) continue;
    return;  // cannot happen while gWake stays open; interrupts then go unhandled
  }
  common::CleanUpAndEnd();
}

}  // namespace

void HandleInterrupts() {
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC) != 0) return;
  if (::fcntl(fds[1], F_SETFL, ::fcntl(fds[1], F_GETFL) | O_NONBLOCK) != 0) {
    ::close(fds[0]);
    ::close(fds[1]);
    return;
  }
  try {
    std::thread(watch, fds[0]).detach();
  } catch (const std::system_error&) {
    ::close(fds[0]);
    ::close(fds[1]);
    return;
  }
  gWake = fds[1];

  struct sigaction action {};
  action.sa_handler = onSignal;
  // One handler at a time; calls it interrupts are restarted where the system
  // can, for code that does not expect EINTR.
  sigemptyset(&action.sa_mask);
  for (const int signal : kSignals) sigaddset(&action.sa_mask, signal);
  action.sa_flags = SA_RESTART;
  for (const int signal : kSignals) {
    struct sigaction old {};
    if (::sigaction(signal, nullptr, &old) == 0 && old.sa_handler == SIG_IGN) continue;
    (void)::sigaction(signal, &action, nullptr);
  }
}

namespace common {

void EndProcess(int cause) {
  struct sigaction defaults {};
  defaults.sa_handler = SIG_DFL;
  sigemptyset(&defaults.sa_mask);
  (void)::sigaction(cause, &defaults, nullptr);
  sigset_t only;
  sigemptyset(&only);
  sigaddset(&only, cause);
  pthread_sigmask(SIG_UNBLOCK, &only, nullptr);
  ::raise(cause);
  // Not reached while the signal's default action ends the process.
  ::_exit(128 + cause);
}

}  // namespace common

}  // namespace tallowmere::base::os
