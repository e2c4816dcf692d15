#include "base/os/fs.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#if defined(__linux__)
#include <sys/syscall.h>
#endif

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <random>
#include <system_error>
#include <utility>

#include "base/os/posix/errors.h"

namespace tallowmere::base::os {

namespace {

// Every read and write moves at most this much: one call handing the kernel
// hundreds of megabytes is several times slower here than the same bytes in
// pieces of this size.
constexpr std::size_t kIoChunk = std::size_t{1} << 20;

Error pathError(const std::string& op, const std::string& path, int err) {
  return Fail(op + " " + path + ": " + posix::ErrnoText(err));
}

}  // namespace

Result<std::string> ReadFile(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return Fail("open " + path + ": " + posix::ErrnoText(errno));
  struct stat st {};
  if (::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
    ::close(fd);
    return Fail("read " + path + ": is a directory");
  }
  // Read straight into the result: one byte beyond the expected size lets
  // the read that finds the end land in place, so a file of the size fstat
  // gave is never copied or moved.
  std::string out(st.st_size > 0 ? static_cast<std::size_t>(st.st_size) + 1 : kIoChunk, '\0');
  std::size_t done = 0;
  for (;;) {
    if (done == out.size()) out.resize(out.size() + kIoChunk);  // the file grew, or its size was unknown
    const ssize_t n = ::read(fd, out.data() + done, std::min(out.size() - done, kIoChunk));
    if (n < 0) {
      if (errno == EINTR) continue;
      const int err = errno;
      ::close(fd);
      return Fail("read " + path + ": " + posix::ErrnoText(err));
    }
    if (n == 0) break;
    done += static_cast<std::size_t>(n);
  }
  ::close(fd);
  out.resize(done);
  return out;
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

Status MkdirAll(const std::string& path, unsigned mode) {
  struct stat st {};
  if (::stat(path.c_str(), &st) == 0) {
    if (S_ISDIR(st.st_mode)) return {};
    return pathError("mkdir", path, ENOTDIR);
  }
  std::size_t end = path.size();
  while (end > 0 && path[end - 1] == '/') --end;
  std::size_t start = end;
  while (start > 0 && path[start - 1] != '/') --start;
  if (start > 1) {
    if (auto parent = MkdirAll(path.substr(0, start - 1), mode); !parent) return parent;
  }
  if (::mkdir(path.c_str(), static_cast<mode_t>(mode)) != 0) {
    const int err = errno;
    // Someone else may have made it meanwhile, or the path ends in "." or "..".
    if (::lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return {};
    return pathError("mkdir", path, err);
  }
  return {};
}

Result<std::string> MakeUniqueDir(const std::string& parent, const std::string& prefix, unsigned mode) {
  std::random_device rd;
  std::uniform_int_distribution<std::uint32_t> draw;
  for (int attempt = 0; attempt < 10000; ++attempt) {
    const std::string dir = JoinPath(parent, prefix + std::to_string(draw(rd)));
    if (::mkdir(dir.c_str(), static_cast<mode_t>(mode)) == 0) return dir;
    if (errno != EEXIST) return pathError("mkdir", dir, errno);
  }
  return pathError("mkdirtemp", JoinPath(parent, prefix + "*"), EEXIST);
}

struct NewFile::State {
  int fd = -1;
  std::string path;
};

NewFile::NewFile() : state_(std::make_unique<State>()) {}
NewFile::~NewFile() {
  if (state_ && state_->fd >= 0) ::close(state_->fd);
}
NewFile::NewFile(NewFile&&) noexcept = default;
NewFile& NewFile::operator=(NewFile&&) noexcept = default;

Status NewFile::Create(const std::string& path, unsigned mode) {
  state_->path = path;
  state_->fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, static_cast<mode_t>(mode));
  if (state_->fd < 0) return pathError("open", path, errno);
  return {};
}

Status NewFile::Append(std::string_view bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(state_->fd, bytes.data() + done, std::min(bytes.size() - done, kIoChunk));
    if (n < 0) {
      if (errno == EINTR) continue;
      return pathError("write", state_->path, errno);
    }
    done += static_cast<std::size_t>(n);
  }
  return {};
}

Status NewFile::Close() {
  const int fd = std::exchange(state_->fd, -1);
  if (::close(fd) != 0 && errno != EINTR) return pathError("close", state_->path, errno);
  return {};
}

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
  return Fail("rename " + from + " " + to + ": " + posix::ErrnoText(err));
}

Status RemoveAll(const std::string& path) {
  std::error_code ec;
  std::filesystem::remove_all(path, ec);
  if (ec) return Fail("remove " + path + ": " + posix::ErrnoText(ec.value()));
  return {};
}

std::string JoinPath(const std::string& dir, std::string_view name) {
  std::string out = dir;
  if (!out.empty() && out.back() != '/') out += '/';
  out += name;
  return out;
}

}  // namespace tallowmere::base::os
