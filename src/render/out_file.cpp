#include "render/out_file.h"

#include <utility>

namespace tallowmere::render {

OutFile::OutFile(base::os::NewFile file) : file_(std::move(file)), buffer_(&own_) {
  // Room for a piece and the row that crosses its end, so that the same
  // memory, warm in cache, carries the whole file.
  own_.reserve(kPieceBytes + kPieceBytes / 4);
}

OutFile::OutFile(std::string& memory) : buffer_(&memory) {}

void OutFile::flush() {
  if (buffer_->empty()) return;
  digest_.Add(*buffer_);
  if (error_) error_ = file_->Append(*buffer_);
  buffer_->clear();
}

void OutFile::Put(std::string_view bytes) {
  if (!file_) {
    buffer_->append(bytes);
    return;
  }
  flush();
  digest_.Add(bytes);
  if (error_) error_ = file_->Append(bytes);
}

base::Result<std::string> OutFile::Finish() {
  if (!file_) {
    digest_.Add(*buffer_);
    return digest_.Finish();
  }
  flush();
  if (auto closed = file_->Close(); error_ && !closed) error_ = std::move(closed);
  if (!error_) return std::move(error_).takeError();
  return digest_.Finish();
}

}  // namespace tallowmere::render
