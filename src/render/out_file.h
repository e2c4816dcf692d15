#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "base/digest.h"
#include "base/os/fs.h"
#include "base/result.h"

namespace tallowmere::render {

// One output file as it is made, front to back: to a new file on disk, in
// pieces of about kPieceBytes hashed on the way while they are still in
// cache, so that no output is ever held whole; or to a text in memory,
// hashed at the end. The first failed write is kept and what comes after it
// dropped: the file is lost anyway, and Finish reports the failure where the
// caller checks its files in their fixed order. One thread uses an object at
// a time.
class OutFile {
 public:
  static constexpr std::size_t kPieceBytes = std::size_t{1} << 20;

  explicit OutFile(base::os::NewFile file);
  // memory must outlive the object; the file's bytes are appended to it.
  explicit OutFile(std::string& memory);
  OutFile(const OutFile&) = delete;
  OutFile& operator=(const OutFile&) = delete;

  // The bytes not yet handed on: append to it, then call Spill.
  std::string& Buffer() { return *buffer_; }
  // Hands the buffer on once it holds a piece's worth.
  void Spill() {
    if (file_ && buffer_->size() >= kPieceBytes) flush();
  }
  // The file's whole size as far as it can be told in advance: a file made
  // in memory reserves it, so that it is not built through a chain of ever
  // larger copies.
  void Expect(std::size_t bytes) {
    if (!file_) buffer_->reserve(bytes);
  }
  // Appends bytes held elsewhere, after the buffer.
  void Put(std::string_view bytes);
  // Ends the file: its SHA-256 (as base::digest gives it), or the first
  // failure. Call once.
  base::Result<std::string> Finish();

 private:
  void flush();

  std::optional<base::os::NewFile> file_;
  std::string own_;
  std::string* buffer_;
  base::Digester digest_;
  base::Status error_;
};

}  // namespace tallowmere::render
