#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// The list of what a run must clean up when it is interrupted, and the lock
// that keeps the clean-up from racing the code that makes and unmakes those
// things. Internal to base/os: the platforms' file and child code registers
// here, the interrupt handling (interrupt.h) acts on it. registry.cpp also
// holds what the platforms share of interrupt.h and the status line of
// console.h, which has a lock of its own: drawing it never waits for the
// output files' writes, and the clean-up takes that lock for good too, so
// that nothing is drawn after its line.
//
// Everything that creates, renames or removes a registered directory, creates
// or closes a registered file, or starts or reaps a child does so holding the
// lock exclusively; writes to registered files hold it shared, so that
// several threads still write in parallel. The clean-up takes the lock
// exclusively and never gives it back: from then on every such operation
// waits until the process has ended, so none can act on something the
// clean-up has already removed, closed or ended. Without an interrupt the
// lists are kept up to date and never read.
//
// Holders must not nest: a thread that holds the lock in either mode never
// asks for it again. A waiting exclusive holder goes before new shared ones,
// so that threads writing in turn cannot keep the clean-up waiting.
namespace tallowmere::base::os {
class ChildProcess;
}  // namespace tallowmere::base::os

namespace tallowmere::base::os::common {

// Holds the lock exclusively for its scope.
class ExclusiveHold {
 public:
  ExclusiveHold();
  ~ExclusiveHold();
  ExclusiveHold(const ExclusiveHold&) = delete;
  ExclusiveHold& operator=(const ExclusiveHold&) = delete;
};

// Holds the lock shared for its scope.
class SharedHold {
 public:
  SharedHold();
  ~SharedHold();
  SharedHold(const SharedHold&) = delete;
  SharedHold& operator=(const SharedHold&) = delete;
};

// Registration; each requires an ExclusiveHold in the caller's scope. A
// directory is removed with everything in it, a file (the platform's open
// handle or descriptor) is closed, a child is ended (ChildProcess::Interrupt);
// the child must stay alive until it is dropped again.
void AddDir(const std::string& path);
void DropDir(const std::string& path);
void AddFile(std::intptr_t handle);
void DropFile(std::intptr_t handle);
void AddChild(ChildProcess* child);
void DropChild(ChildProcess* child);

// What interrupted the run: 0 until then, afterwards the signal number on
// POSIX, the console control event plus one on Windows. Noting is
// async-signal-safe (one operation on a lock-free atomic); the first cause
// noted is kept.
void NoteInterrupt(int cause);
int InterruptCause();

// The clean-up: takes the lock for good, ends every registered child, closes
// every registered file, removes every registered directory (ignoring the
// removal's errors), takes the status line's lock for good and clears the
// line, writes "error: interrupted" and
// a line end to standard error and ends the process through EndProcess.
// Called by the platform's interrupt handling on a thread that holds none of
// the lock, after NoteInterrupt.
[[noreturn]] void CleanUpAndEnd();

// Supplied by each platform's interrupt.cpp.
// Closes a registered file's handle or descriptor.
void CloseFile(std::intptr_t handle);
// Ends the process the way that platform's programs end on that cause.
[[noreturn]] void EndProcess(int cause);

}  // namespace tallowmere::base::os::common
