#include "base/os/windows/system.h"

#include "base/os/windows/security.h"

namespace tallowmere::base::os::windows {

namespace {

// A failure code that is never 0, even where the system left none.
DWORD lastError() {
  const DWORD code = GetLastError();
  return code != 0 ? code : ERROR_INVALID_DATA;
}

}  // namespace

NewFileSecurity::NewFileSecurity(unsigned mode, bool directory) {
  if ((mode & 077) != 0) return;
  ownerOnly_ = true;
  HANDLE token = nullptr;
  if (OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token) == 0) {
    error_ = lastError();
    return;
  }
  DWORD size = 0;
  GetTokenInformation(token, TokenUser, nullptr, 0, &size);
  user_ = std::make_unique<unsigned char[]>(size);
  const BOOL read = GetTokenInformation(token, TokenUser, user_.get(), size, &size);
  error_ = read != 0 ? 0 : lastError();
  CloseHandle(token);
  if (read == 0) return;
  PSID sid = reinterpret_cast<TOKEN_USER*>(user_.get())->User.Sid;

  const DWORD aclSize = sizeof(ACL) + sizeof(ACCESS_ALLOWED_ACE) - sizeof(DWORD) + GetLengthSid(sid);
  acl_ = std::make_unique<unsigned char[]>(aclSize);
  auto* acl = reinterpret_cast<ACL*>(acl_.get());
  const DWORD access = directory ? FILE_ALL_ACCESS : (FILE_GENERIC_READ | FILE_GENERIC_WRITE | DELETE);
  const DWORD inherit = directory ? (OBJECT_INHERIT_ACE | CONTAINER_INHERIT_ACE) : 0;
  if (InitializeAcl(acl, aclSize, ACL_REVISION) == 0 ||
      AddAccessAllowedAceEx(acl, ACL_REVISION, inherit, access, sid) == 0 ||
      InitializeSecurityDescriptor(&descriptor_, SECURITY_DESCRIPTOR_REVISION) == 0 ||
      SetSecurityDescriptorDacl(&descriptor_, TRUE, acl, FALSE) == 0 ||
      SetSecurityDescriptorControl(&descriptor_, SE_DACL_PROTECTED, SE_DACL_PROTECTED) == 0) {
    error_ = lastError();
    return;
  }
  attributes_.nLength = sizeof attributes_;
  attributes_.lpSecurityDescriptor = &descriptor_;
  attributes_.bInheritHandle = FALSE;
}

}  // namespace tallowmere::base::os::windows
