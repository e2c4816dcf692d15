#include "base/os/common/files.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "base/os/common/pages.h"
#include "base/os/common/registry.h"

namespace tallowmere::base::os::common {

Error PathError(std::string_view op, std::string_view path, std::string_view reason) {
  return Fail(std::string(op).append(" ").append(path).append(": ").append(reason));
}

}  // namespace tallowmere::base::os::common

// The file calls of fs.h that are the same on every platform, over the
// platform's FileReader and NewFile.
namespace tallowmere::base::os {

namespace {

// Reads the whole file straight into out, a std::string or FileBytes::State
// (data(), size(), and a resize() that keeps the bytes before the new size).
// One byte beyond the size the system reported lets the read that finds the
// end land in place, so a file of that size is never copied or moved; a file
// that grew is read on, one that shrank ends where its bytes end.
template <class Out>
Status readWholeFile(const std::string& path, Out& out) {
  FileReader file;
  if (auto opened = file.Open(path); !opened) return opened;
  const std::uint64_t expected = file.Size();
  out.resize(expected > 0 ? static_cast<std::size_t>(expected) + 1 : kFilePieceBytes);
  std::size_t done = 0;
  for (;;) {
    if (done == out.size()) out.resize(out.size() + kFilePieceBytes);  // the file grew, or its size was unknown
    Result<std::size_t> n = file.Read(out.data() + done, out.size() - done);  // at most a piece
    if (!n) return std::move(n).takeError();
    if (*n == 0) break;
    done += *n;
  }
  out.resize(done);
  return {};
}

}  // namespace

Result<std::string> ReadFile(const std::string& path) {
  std::string out;
  if (auto read = readWholeFile(path, out); !read) return std::move(read).takeError();
  return out;
}

// The bytes live in pages of their own rather than on the heap, whose memory
// a large run never hands back (base/os/memory.h): only so can the front go
// back to the system while the rest is still read.
struct FileBytes::State {
  char* pages = nullptr;
  std::size_t taken = 0;     // the size of the pages
  std::size_t used = 0;      // the size of the bytes

  State() = default;
  State(const State&) = delete;
  State& operator=(const State&) = delete;
  ~State() {
    if (pages != nullptr) common::GiveBackPages(pages, taken);
  }

  char* data() { return pages; }
  std::size_t size() const { return used; }

  // Only while the file is read, before anything is released. Growing takes
  // twice the pages, so that a file growing as it is read is copied a few
  // times only.
  void resize(std::size_t bytes) {
    if (bytes > taken) {
      std::size_t want = std::max(bytes, 2 * taken);
      char* more = common::TakePages(want);
      if (used > 0) std::memcpy(more, pages, used);
      if (pages != nullptr) common::GiveBackPages(pages, taken);
      pages = more;
      taken = want;
    }
    used = bytes;
  }
};

FileBytes::FileBytes() : state_(std::make_unique<State>()) {}
FileBytes::~FileBytes() = default;
FileBytes::FileBytes(FileBytes&&) noexcept = default;

std::string_view FileBytes::view() const { return {state_->pages, state_->used}; }

std::size_t FileBytes::Release(std::size_t from, std::size_t below) {
  State& s = *state_;
  const std::size_t begin = (from + common::kPageRun - 1) / common::kPageRun * common::kPageRun;
  const std::size_t end = std::min(below, s.used) / common::kPageRun * common::kPageRun;
  if (end <= begin) return from;
  common::DiscardPages(s.pages + begin, end - begin);
  return end;
}

Result<FileBytes> LoadFile(const std::string& path) {
  FileBytes bytes;
  if (auto read = readWholeFile(path, *bytes.state_); !read) return std::move(read).takeError();
  return bytes;
}

struct NewFile::State {
  std::intptr_t file = common::kNoFile;
  std::string path;
  common::ListedFile listing;

  Status close() {
    const std::intptr_t was = std::exchange(file, common::kNoFile);
    return listing.Closing(was, [&] { return common::CloseFile(was, path); });
  }
};

NewFile::NewFile() : state_(std::make_unique<State>()) {}
NewFile::~NewFile() {
  if (state_ && state_->file != common::kNoFile) (void)state_->close();
}
NewFile::NewFile(NewFile&&) noexcept = default;

Status NewFile::Create(const std::string& path, unsigned mode) {
  state_->path = path;
  auto created = common::CreateNewFile(path, mode);
  if (!created) return std::move(created).takeError();
  state_->file = *created;
  return {};
}

void NewFile::registerForInterrupt() { state_->listing.List(state_->file); }

Status NewFile::Append(std::string_view bytes) {
  State& s = *state_;
  while (!bytes.empty()) {
    const std::string_view piece = bytes.substr(0, kFilePieceBytes);
    auto n = s.listing.Writing([&] { return common::WriteOnce(s.file, piece, s.path); });
    if (!n) return std::move(n).takeError();
    bytes.remove_prefix(*n);
  }
  return {};
}

Status NewFile::Close() { return state_->close(); }

}  // namespace tallowmere::base::os
