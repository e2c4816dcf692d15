#include "base/os/windows/system.h"

#include "base/os/windows/handle.h"
#include "base/os/windows/security.h"
#include "base/os/windows/wide.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

#include "base/os/common/dirs.h"
#include "base/os/common/files.h"
#include "base/os/fs.h"

// Windows has no file-creation mask and no POSIX modes: an owner-only mode
// gives new directories and files a DACL for the current user alone (see
// security.h); other modes take the security of the directory they are made
// in. A mode without the owner-write bit makes a read-only file, as the POSIX
// side would.
namespace tallowmere::base::os {

namespace {

using windows::errorText;
using windows::narrow;
using windows::NewFileSecurity;
using windows::SystemPath;

using windows::Handle;

Error pathError(std::string_view op, const std::string& path, DWORD code) {
  return common::PathError(op, path, errorText(code));
}

bool isSeparator(char c) { return c == '\\' || c == '/'; }

bool notFound(DWORD code) { return code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND; }

// An entry of dir in the system's form; a drive root already ends in "\".
std::wstring child(const std::wstring& dir, std::wstring_view name) {
  std::wstring out = dir;
  if (!out.empty() && out.back() != L'\\') out += L'\\';
  out += name;
  return out;
}

Status removeTree(const std::wstring& path, const std::string& shown) {
  const DWORD attrs = GetFileAttributesW(path.c_str());
  if (attrs == INVALID_FILE_ATTRIBUTES) {
    const DWORD err = GetLastError();
    if (notFound(err)) return {};
    return pathError("remove", shown, err);
  }
  // A link or junction is removed itself; what it points to is left alone.
  const bool isLink = (attrs & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
  if ((attrs & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    if (!isLink) {
      WIN32_FIND_DATAW entry;
      const std::wstring pattern = child(path, L"*");
      const HANDLE find = FindFirstFileW(pattern.c_str(), &entry);
      if (find != INVALID_HANDLE_VALUE) {
        Status firstError;
        do {
          const std::wstring name = entry.cFileName;
          if (name == L"." || name == L"..") continue;
          auto removed = removeTree(child(path, name), JoinPath(shown, narrow(name)));
          if (!removed && firstError) firstError = std::move(removed);
        } while (FindNextFileW(find, &entry) != 0);
        FindClose(find);
        if (!firstError) return firstError;
      }
    }
    if (RemoveDirectoryW(path.c_str()) == 0) return pathError("remove", shown, GetLastError());
    return {};
  }
  if ((attrs & FILE_ATTRIBUTE_READONLY) != 0) SetFileAttributesW(path.c_str(), attrs & ~FILE_ATTRIBUTE_READONLY);
  if (DeleteFileW(path.c_str()) == 0) return pathError("remove", shown, GetLastError());
  return {};
}

}  // namespace

struct FileReader::State {
  Handle file;
  std::string path;
  std::uint64_t size = 0;
};

FileReader::FileReader() : state_(std::make_unique<State>()) {}
FileReader::~FileReader() = default;

Status FileReader::Open(const std::string& path) {
  state_->path = path;
  const std::wstring wide = SystemPath(path);
  // Opening a directory as a file fails with "access denied", which would
  // hide what is wrong.
  const DWORD attrs = GetFileAttributesW(wide.c_str());
  if (attrs != INVALID_FILE_ATTRIBUTES && (attrs & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    return common::PathError("read", path, "is a directory");
  }
  *state_->file.out() = CreateFileW(wide.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                    FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
  if (!state_->file.valid()) return pathError("open", path, GetLastError());
  LARGE_INTEGER size;
  if (GetFileSizeEx(state_->file.get(), &size) != 0 && size.QuadPart > 0) {
    state_->size = static_cast<std::uint64_t>(size.QuadPart);
  }
  return {};
}

std::uint64_t FileReader::Size() const { return state_->size; }

Result<std::size_t> FileReader::Read(char* into, std::size_t most) {
  DWORD n = 0;
  if (::ReadFile(state_->file.get(), into, static_cast<DWORD>(std::min(most, kFilePieceBytes)), &n, nullptr) == 0) {
    return pathError("read", state_->path, GetLastError());
  }
  return std::size_t{n};
}

Result<std::vector<DirectoryEntry>> ListDirectory(const std::string& path) {
  const std::wstring wide = SystemPath(path);
  const DWORD attrs = GetFileAttributesW(wide.c_str());
  if (attrs == INVALID_FILE_ATTRIBUTES) return pathError("open", path, GetLastError());
  if ((attrs & FILE_ATTRIBUTE_DIRECTORY) == 0) return pathError("open", path, ERROR_DIRECTORY);
  WIN32_FIND_DATAW entry;
  const std::wstring pattern = child(wide, L"*");
  const HANDLE find = FindFirstFileW(pattern.c_str(), &entry);
  if (find == INVALID_HANDLE_VALUE) return pathError("open", path, GetLastError());
  std::vector<DirectoryEntry> entries;
  do {
    const std::wstring_view name = entry.cFileName;
    if (name == L"." || name == L"..") continue;
    // A link or junction is never followed; a device is not a plain file.
    constexpr DWORD kNotPlain = FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DEVICE;
    entries.push_back({narrow(name), (entry.dwFileAttributes & kNotPlain) == 0});
  } while (FindNextFileW(find, &entry) != 0);
  const DWORD err = GetLastError();
  FindClose(find);
  if (err != ERROR_NO_MORE_FILES) return pathError("read", path, err);
  return entries;
}

Result<std::uint64_t> FileSize(const std::string& path) {
  // Through a handle, so that a symbolic link is followed as on POSIX; asking
  // for no access rights leaves the file free for every other reader and
  // writer.
  Handle file(CreateFileW(SystemPath(path).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                          OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  if (!file.valid()) return pathError("stat", path, GetLastError());
  LARGE_INTEGER size;
  if (GetFileSizeEx(file.get(), &size) == 0) return pathError("stat", path, GetLastError());
  return static_cast<std::uint64_t>(size.QuadPart);
}

Result<bool> PathExists(const std::string& path) {
  // The attributes of a symbolic link or junction are its own; the target is
  // not consulted, so a dangling link still exists.
  if (GetFileAttributesW(SystemPath(path).c_str()) != INVALID_FILE_ATTRIBUTES) return true;
  const DWORD err = GetLastError();
  if (notFound(err)) return false;
  return pathError("lstat", path, err);
}

namespace common {

struct DirMaker::State {
  explicit State(unsigned mode) : security(mode, true) {
    if (!security.ok()) unprepared = errorText(security.error());
  }
  NewFileSecurity security;
  std::string unprepared;
};

DirMaker::DirMaker(unsigned mode) : state_(std::make_unique<State>(mode)) {}
DirMaker::~DirMaker() = default;

const std::string& DirMaker::unprepared() const { return state_->unprepared; }

DirMade DirMaker::Make(const std::string& path) const {
  if (CreateDirectoryW(SystemPath(path).c_str(), state_->security.attributes()) != 0) return {};
  const DWORD err = GetLastError();
  return {err == ERROR_ALREADY_EXISTS ? DirMade::kExists : DirMade::kFailed, errorText(err)};
}

Standing LookUp(const std::string& path, bool) {
  const DWORD attrs = GetFileAttributesW(SystemPath(path).c_str());
  if (attrs == INVALID_FILE_ATTRIBUTES) return Standing::kNothing;
  return (attrs & FILE_ATTRIBUTE_DIRECTORY) != 0 ? Standing::kDirectory : Standing::kOther;
}

std::string NotADirectory() { return errorText(ERROR_DIRECTORY); }

std::string ParentDir(const std::string& path) {
  std::size_t end = path.size();
  while (end > 0 && isSeparator(path[end - 1])) --end;
  std::size_t start = end;
  while (start > 0 && !isSeparator(path[start - 1])) --start;
  if (start <= 1) return {};
  std::string parent = path.substr(0, start - 1);
  // "C:" alone means the current directory of drive C, not its root.
  if (parent.size() == 2 && parent[1] == ':') parent += '\\';
  return parent;
}

Result<std::intptr_t> CreateNewFile(const std::string& path, unsigned mode) {
  const DWORD attrs = (mode & 0200) != 0 ? FILE_ATTRIBUTE_NORMAL : FILE_ATTRIBUTE_READONLY;
  NewFileSecurity security(mode, false);
  if (!security.ok()) return pathError("open", path, security.error());
  // CREATE_NEW fails on any existing name, a link included, so nothing is
  // ever written through a link.
  const HANDLE file = CreateFileW(SystemPath(path).c_str(), GENERIC_WRITE, 0, security.attributes(), CREATE_NEW,
                                  attrs | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (file == INVALID_HANDLE_VALUE) return pathError("open", path, GetLastError());
  return reinterpret_cast<std::intptr_t>(file);
}

Result<std::size_t> WriteOnce(std::intptr_t file, std::string_view bytes, const std::string& path) {
  DWORD n = 0;
  if (::WriteFile(reinterpret_cast<HANDLE>(file), bytes.data(), static_cast<DWORD>(bytes.size()), &n, nullptr) == 0) {
    return pathError("write", path, GetLastError());
  }
  return std::size_t{n};
}

Status CloseFile(std::intptr_t file, const std::string& path) {
  if (CloseHandle(reinterpret_cast<HANDLE>(file)) != 0) return {};
  return pathError("close", path, GetLastError());
}

}  // namespace common

Status RenameNoReplace(const std::string& from, const std::string& to) {
  // Without MOVEFILE_REPLACE_EXISTING the move fails on any existing name.
  if (MoveFileExW(SystemPath(from).c_str(), SystemPath(to).c_str(), 0) != 0) return {};
  return pathError("rename", from + " " + to, GetLastError());
}

Status RemoveAll(const std::string& path) { return removeTree(SystemPath(path), path); }

std::string JoinPath(const std::string& dir, std::string_view name) {
  std::string out = dir;
  if (!out.empty() && !isSeparator(out.back())) out += '\\';
  out += name;
  return out;
}

}  // namespace tallowmere::base::os
