#pragma once

#include <cstdint>
#include <optional>
#include <string>

// The list of what a run must clean up when it is interrupted, and the lock
// that keeps the clean-up from racing the code that makes and unmakes those
// things. Internal to base/os: StagingDir lists its directory, NewFile and
// ChildProcess list themselves through ListedFile and ListedChild below, and
// the platform's interrupt handling (interrupt.h) runs the clean-up.
// registry.cpp also holds what the platforms share of interrupt.h and the
// status line of console.h.
//
// The rules, which every user of this header keeps:
//
// - The registry lock guards the three lists (directories, files, children).
//   Everything that creates, renames or removes a listed directory, creates
//   or closes a listed file, or starts or reaps a child does so holding it
//   exclusively, and changes the lists only then; writes to listed files
//   hold it shared, one piece at a time, so that several threads still write
//   in parallel and an interrupt waits for one piece at most. Each owner's
//   "listed" flag is changed only by the owner's thread, under the exclusive
//   lock.
// - The clean-up takes the lock exclusively and never gives it back: from
//   then on every such operation waits until the process has ended, so none
//   can act on something the clean-up has already removed, closed or ended.
//   No child starts once an interrupt has been noted. Without an interrupt
//   the lists are kept up to date and never read.
// - Holders must not nest: a thread that holds the lock in either mode never
//   asks for it again. A waiting exclusive holder goes before new shared
//   ones, so that threads writing in turn cannot keep the clean-up waiting.
// - The status line has a lock of its own, which guards its width; no holder
//   of it takes the registry lock, so drawing never waits for the output
//   files' writes. The clean-up takes it for good too, after the registry
//   lock, so that nothing is drawn after its line.
// - Each child keeps a lock of its own around its process id or handle and
//   whether it was reaped: the clean-up, and a stop from another thread,
//   reach the child through ChildProcess::Interrupt, which takes only that
//   lock and so never signals a process that has been reaped.
// - A POSIX signal handler touches only NoteInterrupt (one lock-free atomic)
//   and one write to its watcher's pipe; the clean-up itself runs on the
//   watcher thread. The Windows console handler runs the clean-up on the
//   thread the system calls it on. Neither holds any lock when it calls
//   CleanUpAndEnd.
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

// An open NewFile's place on the list, kept by the file's owner: listed from
// List until the close. Unlisted, every call runs its work without the lock.
class ListedFile {
 public:
  // Lists the open handle. requires: an ExclusiveHold in the caller's scope.
  void List(std::intptr_t handle) {
    AddFile(handle);
    listed_ = true;
  }
  // Runs write(), one piece of a write, holding the lock shared when listed.
  template <typename Write>
  auto Writing(Write&& write) const {
    std::optional<SharedHold> hold;
    if (listed_) hold.emplace();
    return write();
  }
  // Runs close(), which closes handle, and drops the handle from the list in
  // the same exclusive hold when listed; returns what close() returns.
  template <typename Close>
  auto Closing(std::intptr_t handle, Close&& close) {
    std::optional<ExclusiveHold> hold;
    if (listed_) hold.emplace();
    auto result = close();
    if (listed_) DropFile(handle);
    listed_ = false;
    return result;
  }

 private:
  bool listed_ = false;
};

// A ChildProcess's place on the list, kept by the child's owner: listed from
// a successful start until the child is reaped.
class ListedChild {
 public:
  // Runs spawn(), which starts the child and returns whether it did, and
  // lists owner when it did, all in one exclusive hold; once an interrupt
  // has been noted spawn is not run and the start fails.
  template <typename Spawn>
  bool Start(ChildProcess* owner, Spawn&& spawn) {
    ExclusiveHold hold;
    if (InterruptCause() != 0 || !spawn()) return false;
    AddChild(owner);
    listed_ = true;
    return true;
  }
  // Drops owner from the list, if it is listed.
  void Drop(ChildProcess* owner) {
    if (!listed_) return;
    ExclusiveHold hold;
    DropChild(owner);
    listed_ = false;
  }

 private:
  bool listed_ = false;
};

// The clean-up: takes the lock for good, ends every listed child, closes
// every listed file (CloseFile, files.h), removes every listed directory
// (ignoring the removal's errors), takes the status line's lock for good and
// clears the line, writes "error: interrupted" and a line end to standard
// error and ends the process through EndProcess. Called by the platform's interrupt handling after
// NoteInterrupt.
[[noreturn]] void CleanUpAndEnd();

// Supplied by each platform's interrupt.cpp.
// Ends the process the way that platform's programs end on that cause.
[[noreturn]] void EndProcess(int cause);

}  // namespace tallowmere::base::os::common
