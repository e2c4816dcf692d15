#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "base/digest.h"
#include "base/progress.h"
#include "base/result.h"
#include "render/output_sink.h"

namespace tallowmere::render {

// One output file as it is made, front to back, into its sink: in pieces of
// about kPieceBytes, each hashed on the way while it is still in cache, so
// that no output is ever held whole. The first failed write is kept and what
// comes after it dropped: the file is lost anyway, and Finish reports the
// failure where the caller checks its files in their fixed order. The sink
// must outlive the object; one thread uses an object at a time.
//
// With a progress, every piece's bytes are added to it as the piece is
// handed to the sink; the progress must outlive the object, and may count
// the bytes of several files made at once.
class OutFile {
 public:
  static constexpr std::size_t kPieceBytes = std::size_t{1} << 20;

  OutFile(OutputSink& sink, Output file, base::Progress* progress = nullptr);
  OutFile(const OutFile&) = delete;
  OutFile& operator=(const OutFile&) = delete;

  // The bytes not yet handed on: append to it, then call Spill.
  std::string& Buffer() { return buffer_; }
  // Hands the buffer on once it holds a piece's worth.
  void Spill() {
    if (buffer_.size() >= kPieceBytes) flush();
  }
  // Appends bytes held elsewhere, after the buffer.
  void Put(std::string_view bytes);
  // Ends the file: its SHA-256 (as base::digest gives it), or the first
  // failure. Call once.
  base::Result<std::string> Finish();

 private:
  void flush();
  void append(std::string_view bytes);

  OutputSink& sink_;
  const Output file_;
  // Room for a piece and the row that crosses its end, so that the same
  // memory, warm in cache, carries the whole file.
  std::string buffer_;
  base::Digester digest_;  // of every byte handed on
  base::Status error_;     // the first failed write, if any
  base::Progress* const progress_;  // counts the bytes handed on; null when nobody watches
};

}  // namespace tallowmere::render
