#include "base/os/windows/system.h"

#include "base/os/windows/long_path.h"
#include "base/os/windows/wide.h"

#include "base/os/process.h"

namespace tallowmere::base::os {

namespace windows {

namespace {

std::string currentDirectory() {
  std::wstring dir(GetCurrentDirectoryW(0, nullptr), L'\0');
  const DWORD n = GetCurrentDirectoryW(static_cast<DWORD>(dir.size()), dir.data());
  if (n == 0 || n >= dir.size()) return {};
  dir.resize(n);
  return narrow(dir);
}

// The command shell keeps each drive's current directory in a hidden
// environment entry ("=D:"), which the system itself reads for "D:file".
std::string driveDirectory(char drive) {
  const wchar_t name[] = {L'=', static_cast<wchar_t>(drive), L':', L'\0'};
  std::wstring dir(GetEnvironmentVariableW(name, nullptr, 0), L'\0');
  if (dir.empty()) return {};
  const DWORD n = GetEnvironmentVariableW(name, dir.data(), static_cast<DWORD>(dir.size()));
  if (n == 0 || n >= dir.size()) return {};
  dir.resize(n);
  return narrow(dir);
}

std::string longPath(const std::string& typed) { return LongPath(typed, PathBase{currentDirectory(), driveDirectory}); }

}  // namespace

std::wstring SystemPath(const std::string& typed) { return widen(longPath(typed)); }

}  // namespace windows

std::string ArgumentPath(const std::string& path) { return windows::WithoutLongPrefix(windows::longPath(path)); }

}  // namespace tallowmere::base::os
