#include "render/out_file.h"

#include <utility>

namespace tallowmere::render {

OutFile::OutFile(OutputSink& sink, Output file, base::Progress* progress)
    : sink_(sink), file_(file), progress_(progress) {
  buffer_.reserve(kPieceBytes + kPieceBytes / 4);
}

void OutFile::handOn(std::string_view piece) {
  digest_.Add(piece);
  if (written_) written_ = sink_.Append(file_, piece);
  if (progress_ != nullptr) progress_->Add(piece.size());
}

void OutFile::handOnWholePieces() {
  const std::string_view held = buffer_;
  std::size_t at = 0;
  for (; held.size() - at >= kPieceBytes; at += kPieceBytes) handOn(held.substr(at, kPieceBytes));
  buffer_.erase(0, at);
}

void OutFile::Append(std::string_view bytes) {
  if (buffer_.size() + bytes.size() < kPieceBytes) {
    buffer_.append(bytes);
    return;
  }
  // The piece begun in the buffer is completed from the bytes; the whole
  // pieces after it go on from where they stand.
  const std::size_t topUp = kPieceBytes - buffer_.size();
  buffer_.append(bytes.substr(0, topUp));
  handOn(buffer_);
  buffer_.clear();
  bytes.remove_prefix(topUp);
  for (; bytes.size() >= kPieceBytes; bytes.remove_prefix(kPieceBytes)) handOn(bytes.substr(0, kPieceBytes));
  buffer_.append(bytes);
}

base::Result<std::string> OutFile::Finish() {
  if (!buffer_.empty()) handOn(buffer_);
  buffer_.clear();
  if (auto closed = sink_.Close(file_); written_ && !closed) written_ = std::move(closed);
  if (!written_) return std::move(written_).takeError();
  return digest_.Finish();
}

}  // namespace tallowmere::render
