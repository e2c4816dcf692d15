#include "render/out_file.h"

#include <utility>

namespace tallowmere::render {

OutFile::OutFile(OutputSink& sink, Output file, base::Progress* progress)
    : sink_(sink), file_(file), progress_(progress) {
  buffer_.reserve(kPieceBytes + kPieceBytes / 4);
}

void OutFile::append(std::string_view bytes) {
  digest_.Add(bytes);
  if (error_) error_ = sink_.Append(file_, bytes);
  if (progress_ != nullptr) progress_->Add(bytes.size());
}

void OutFile::flush() {
  if (buffer_.empty()) return;
  append(buffer_);
  buffer_.clear();
}

void OutFile::Put(std::string_view bytes) {
  flush();
  append(bytes);
}

base::Result<std::string> OutFile::Finish() {
  flush();
  if (auto closed = sink_.Close(file_); error_ && !closed) error_ = std::move(closed);
  if (!error_) return std::move(error_).takeError();
  return digest_.Finish();
}

}  // namespace tallowmere::render
