#include "base/os/common/registry.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include "base/os/common/files.h"
#include "base/os/console.h"
#include "base/os/fs.h"
#include "base/os/interrupt.h"
#include "base/os/process.h"

namespace tallowmere::base::os::common {

namespace {

// A shared lock in which a waiting exclusive holder stops new shared ones
// from entering. glibc's rwlock (behind std::shared_mutex) prefers readers,
// and the page's threads write in turn closely enough that the clean-up
// could wait on them for the length of the whole page.
class WriterFirstLock {
 public:
  void lock() {
    std::unique_lock<std::mutex> hold(mutex_);
    ++writersWaiting_;
    changed_.wait(hold, [this] { return !writer_ && readers_ == 0; });
    --writersWaiting_;
    writer_ = true;
  }
  void unlock() {
    {
      std::lock_guard<std::mutex> hold(mutex_);
      writer_ = false;
    }
    changed_.notify_all();
  }
  void lock_shared() {
    std::unique_lock<std::mutex> hold(mutex_);
    changed_.wait(hold, [this] { return !writer_ && writersWaiting_ == 0; });
    ++readers_;
  }
  void unlock_shared() {
    bool last = false;
    {
      std::lock_guard<std::mutex> hold(mutex_);
      last = --readers_ == 0;
    }
    if (last) changed_.notify_all();
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  // All three guarded by mutex_.
  int readers_ = 0;         // threads holding the lock shared
  bool writer_ = false;     // a thread holds it exclusively
  int writersWaiting_ = 0;  // threads waiting to hold it exclusively
};

struct Registry {
  WriterFirstLock lock;
  // The three lists are guarded by `lock`, changed only by exclusive holders.
  std::vector<std::string> dirs;        // paths as the owner made them
  std::vector<std::intptr_t> files;     // open handles, owned by their NewFile
  std::vector<ChildProcess*> children;  // owned by their callers, alive while listed
  // The status line's own; no holder of it takes `lock`.
  std::mutex statusLock;
  std::size_t statusWidth = 0;  // columns the status line covers, 0 when none; guarded by statusLock
};

// Blanks the status line and returns to its start, all in the text to write.
std::string erasing(std::size_t width) { return width == 0 ? std::string() : '\r' + std::string(width, ' ') + '\r'; }

// Made once and never destroyed: the clean-up may run while the process is
// already ending and destroying its static objects.
Registry& registry() {
  static Registry* const r = new Registry;
  return *r;
}

static_assert(std::atomic<int>::is_always_lock_free, "the signal handler may only touch a lock-free atomic");
std::atomic<int> gCause{0};

template <typename T>
void drop(std::vector<T>& list, const T& item) {
  const auto it = std::find(list.begin(), list.end(), item);
  if (it != list.end()) list.erase(it);
}

}  // namespace

ExclusiveHold::ExclusiveHold() { registry().lock.lock(); }
ExclusiveHold::~ExclusiveHold() { registry().lock.unlock(); }
SharedHold::SharedHold() { registry().lock.lock_shared(); }
SharedHold::~SharedHold() { registry().lock.unlock_shared(); }

void AddDir(const std::string& path) { registry().dirs.push_back(path); }
void DropDir(const std::string& path) { drop(registry().dirs, path); }
void AddFile(std::intptr_t handle) { registry().files.push_back(handle); }
void DropFile(std::intptr_t handle) { drop(registry().files, handle); }
void AddChild(ChildProcess* child) { registry().children.push_back(child); }
void DropChild(ChildProcess* child) { drop(registry().children, child); }

}  // namespace tallowmere::base::os::common

namespace tallowmere::base::os {

void SettleInterrupt() {
  if (common::InterruptCause() == 0) return;
  for (;;) std::this_thread::sleep_for(std::chrono::hours(1));
}

void ShowStatusLine(std::string_view text) {
  common::Registry& r = common::registry();
  std::lock_guard<std::mutex> hold(r.statusLock);
  std::string line = "\r";
  line += text;
  // Blanks over the rest of a longer line shown before; the cursor then
  // rests after them, so the line covers the longer of the two.
  if (r.statusWidth > text.size()) line.append(r.statusWidth - text.size(), ' ');
  WriteStderr(line);
  r.statusWidth = std::max(r.statusWidth, text.size());
}

void ClearStatusLine() {
  common::Registry& r = common::registry();
  std::lock_guard<std::mutex> hold(r.statusLock);
  WriteStderr(common::erasing(r.statusWidth));
  r.statusWidth = 0;
}

}  // namespace tallowmere::base::os

namespace tallowmere::base::os::common {

void NoteInterrupt(int cause) {
  int none = 0;
  gCause.compare_exchange_strong(none, cause);
}

int InterruptCause() { return gCause.load(); }

void CleanUpAndEnd() {
  Registry& r = registry();
  // Never released: whatever waits on it from now on waits for the end.
  r.lock.lock();
  for (ChildProcess* child : r.children) child->Interrupt();
  // On Windows a directory holding an open file cannot be removed.
  for (const std::intptr_t file : r.files) (void)CloseFile(file, {});
  for (const std::string& dir : r.dirs) (void)RemoveAll(dir);
  r.statusLock.lock();  // never released either
  WriteStderr(erasing(r.statusWidth) + "error: interrupted\n");
  EndProcess(InterruptCause());
}

}  // namespace tallowmere::base::os::common
