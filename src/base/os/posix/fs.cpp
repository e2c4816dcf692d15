#include "base/os/fs.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#if defined(__linux__)
#include <sys/syscall.h>
#endif

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <filesystem>
#include <system_error>

#include "base/os/common/dirs.h"
#include "base/os/common/files.h"
#include "base/os/posix/errors.h"

namespace tallowmere::base::os {

namespace {

Error pathError(std::string_view op, const std::string& path, int err) {
  return common::PathError(op, path, posix::ErrnoText(err));
}

}  // namespace

struct FileReader::State {
  int fd = -1;
  std::string path;
  std::uint64_t size = 0;
};

FileReader::FileReader() : state_(std::make_unique<State>()) {}
FileReader::~FileReader() {
  if (state_->fd >= 0) ::close(state_->fd);
}

Status FileReader::Open(const std::string& path) {
  state_->path = path;
  state_->fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (state_->fd < 0) return pathError("open", path, errno);
  struct stat st {};
  if (::fstat(state_->fd, &st) == 0) {
    if (S_ISDIR(st.st_mode)) return common::PathError("read", path, "is a directory");
    if (st.st_size > 0) state_->size = static_cast<std::uint64_t>(st.st_size);
  }
  return {};
}

std::uint64_t FileReader::Size() const { return state_->size; }

Result<std::size_t> FileReader::Read(char* into, std::size_t most) {
  for (;;) {
    const ssize_t n = ::read(state_->fd, into, std::min(most, kFilePieceBytes));
    if (n >= 0) return static_cast<std::size_t>(n);
    if (errno != EINTR) return pathError("read", state_->path, errno);
  }
}

Result<std::vector<DirectoryEntry>> ListDirectory(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return pathError("open", path, errno);
  DIR* dir = ::fdopendir(fd);
  if (dir == nullptr) {
    const int err = errno;
    ::close(fd);
    return pathError("open", path, err);
  }
  std::vector<DirectoryEntry> entries;
  for (;;) {
    errno = 0;
    const dirent* e = ::readdir(dir);
    if (e == nullptr) break;
    const std::string_view name = e->d_name;
    if (name == "." || name == "..") continue;
    struct stat st {};
    const bool regular = ::fstatat(fd, e->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode);
    entries.push_back({std::string(name), regular});
  }
  const int err = errno;
  ::closedir(dir);
  if (err != 0) return pathError("read", path, err);
  return entries;
}

Result<std::uint64_t> FileSize(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return pathError("stat", path, errno);
  return static_cast<std::uint64_t>(st.st_size);
}

Result<bool> PathExists(const std::string& path) {
  struct stat st {};
  if (::lstat(path.c_str(), &st) == 0) return true;
  // Only a missing entry counts as absent; a path running through a file
  // (ENOTDIR) or an unreadable directory is a failure the caller must see.
  if (errno == ENOENT) return false;
  return pathError("lstat", path, errno);
}

namespace common {

struct DirMaker::State {
  mode_t mode;
};

DirMaker::DirMaker(unsigned mode) : state_(std::make_unique<State>(State{static_cast<mode_t>(mode)})) {}
DirMaker::~DirMaker() = default;

const std::string& DirMaker::unprepared() const {
  static const std::string kPrepared;
  return kPrepared;
}

DirMade DirMaker::Make(const std::string& path) const {
  if (::mkdir(path.c_str(), state_->mode) == 0) return {};
  const int err = errno;
  return {err == EEXIST ? DirMade::kExists : DirMade::kFailed, posix::ErrnoText(err)};
}

Standing LookUp(const std::string& path, bool followLink) {
  struct stat st {};
  if ((followLink ? ::stat(path.c_str(), &st) : ::lstat(path.c_str(), &st)) != 0) return Standing::kNothing;
  return S_ISDIR(st.st_mode) ? Standing::kDirectory : Standing::kOther;
}

std::string NotADirectory() { return posix::ErrnoText(ENOTDIR); }

std::string ParentDir(const std::string& path) {
  std::size_t end = path.size();
  while (end > 0 && path[end - 1] == '/') --end;
  std::size_t start = end;
  while (start > 0 && path[start - 1] != '/') --start;
  return start > 1 ? path.substr(0, start - 1) : std::string();
}

Result<std::intptr_t> CreateNewFile(const std::string& path, unsigned mode) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, static_cast<mode_t>(mode));
  if (fd < 0) return pathError("open", path, errno);
  return std::intptr_t{fd};
}

Result<std::size_t> WriteOnce(std::intptr_t file, std::string_view bytes, const std::string& path) {
  for (;;) {
    const ssize_t n = ::write(static_cast<int>(file), bytes.data(), bytes.size());
    if (n >= 0) return static_cast<std::size_t>(n);
    if (errno != EINTR) return pathError("write", path, errno);
  }
}

Status CloseFile(std::intptr_t file, const std::string& path) {
  if (::close(static_cast<int>(file)) == 0 || errno == EINTR) return {};
  return pathError("close", path, errno);
}

}  // namespace common

Status RenameNoReplace(const std::string& from, const std::string& to) {
#if defined(__linux__) && defined(SYS_renameat2)
  // A plain rename(2) silently replaces an empty directory, so only the
  // non-replacing form will do; a file system that refuses the flag
  // (EINVAL) makes publication fail instead of falling back.
  constexpr unsigned kRenameNoReplace = 1U;  // RENAME_NOREPLACE
  if (::syscall(SYS_renameat2, AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), kRenameNoReplace) == 0) return {};
  const int err = errno;
#else
  // No rename here can refuse to replace an existing empty directory, and a
  // directory cannot be hard-linked into place; refuse rather than risk it.
  const int err = ENOTSUP;
#endif
  return pathError("rename", from + " " + to, err);
}

Status RemoveAll(const std::string& path) {
  std::error_code ec;
  std::filesystem::remove_all(path, ec);
  if (ec) return pathError("remove", path, ec.value());
  return {};
}

std::string JoinPath(const std::string& dir, std::string_view name) {
  std::string out = dir;
  if (!out.empty() && out.back() != '/') out += '/';
  out += name;
  return out;
}

}  // namespace tallowmere::base::os
