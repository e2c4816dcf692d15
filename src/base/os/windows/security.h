#pragma once

// What a POSIX mode means for a new file or directory on Windows, shared by
// the Windows side of the operating-system module. Include after base/os/windows/system.h.
#include <memory>

namespace tallowmere::base::os::windows {

// The security of a new file or directory made with a POSIX mode. Windows
// has no modes and no file-creation mask; a mode that gives nothing to group
// and others (0700, 0600) means owner-only: a protected DACL (nothing
// inherited from the parent folder) with one entry that grants the current
// user full control of a directory, or read, write and delete of a file, and
// nobody else anything. Directory entries are inherited by what is later
// made inside. Any other mode takes the parent folder's inherited security,
// as a file made without a descriptor does.
class NewFileSecurity {
 public:
  NewFileSecurity(unsigned mode, bool directory);
  NewFileSecurity(const NewFileSecurity&) = delete;
  NewFileSecurity& operator=(const NewFileSecurity&) = delete;

  // For CreateDirectoryW and CreateFileW: null for inherited security. False
  // from ok() when the owner-only descriptor could not be built (the user's
  // identity could not be read); the caller must then fail rather than make
  // an object that others may read.
  SECURITY_ATTRIBUTES* attributes() { return ownerOnly_ ? &attributes_ : nullptr; }
  bool ok() const { return error_ == 0; }
  DWORD error() const { return error_; }

 private:
  bool ownerOnly_ = false;
  DWORD error_ = 0;
  std::unique_ptr<unsigned char[]> user_;
  std::unique_ptr<unsigned char[]> acl_;
  SECURITY_DESCRIPTOR descriptor_{};
  SECURITY_ATTRIBUTES attributes_{};
};

}  // namespace tallowmere::base::os::windows
