#pragma once

// An owned kernel handle, shared by the Windows side of the operating-system
// module. Include after base/os/windows/system.h.
namespace tallowmere::base::os::windows {

// Closes the handle with the object. The system marks a missing handle in
// two ways, null (CreatePipe, CreateJobObject, process handles) and
// INVALID_HANDLE_VALUE (CreateFile); both count as empty here, so one type
// serves every call. One owner at a time; not copyable.
class Handle {
 public:
  Handle() = default;
  explicit Handle(HANDLE h) : h_(h) {}
  ~Handle() { reset(); }
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;

  bool valid() const { return h_ != nullptr && h_ != INVALID_HANDLE_VALUE; }
  HANDLE get() const { return valid() ? h_ : nullptr; }
  // Closes what is held and lends the slot to a call that fills it in.
  HANDLE* out() {
    reset();
    return &h_;
  }
  void reset() {
    if (valid()) CloseHandle(h_);
    h_ = nullptr;
  }

 private:
  HANDLE h_ = nullptr;  // owned; null or INVALID_HANDLE_VALUE when empty
};

}  // namespace tallowmere::base::os::windows
