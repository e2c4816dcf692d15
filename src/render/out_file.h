#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "base/digest.h"
#include "base/os/fs.h"
#include "base/progress.h"
#include "base/result.h"
#include "render/output_sink.h"

namespace tallowmere::render {

// One output file as it is made, front to back, into its sink: in pieces of
// exactly kPieceBytes but the last, each hashed on the way while it is still
// in cache, so that no output is ever held whole and the file calls never
// cut a piece again. The first failed write is kept and what comes after it
// dropped: the file is lost anyway, and Finish reports the failure where the
// caller checks its files in their fixed order. The sink must outlive the
// object; one thread uses an object at a time.
//
// With a progress, every piece's bytes are added to it as the piece is
// handed to the sink; the progress must outlive the object, and may count
// the bytes of several files made at once.
class OutFile {
 public:
  static constexpr std::size_t kPieceBytes = base::os::kFilePieceBytes;

  OutFile(OutputSink& sink, Output file, base::Progress* progress = nullptr);
  OutFile(const OutFile&) = delete;
  OutFile& operator=(const OutFile&) = delete;

  // Appends bytes; every piece that fills is handed on. Large bytes held
  // elsewhere (a rendered part of the page) are handed on from where they
  // stand, not copied.
  void Append(std::string_view bytes);
  // Appends what write(std::string&) appends to the string it is given, for
  // text made in place (escaped, quoted); then as Append(bytes).
  template <class Write>
  void AppendWith(Write&& write) {
    write(buffer_);
    if (buffer_.size() >= kPieceBytes) handOnWholePieces();
  }
  // Ends the file: its SHA-256 (as base::digest gives it), or the first
  // failure. Call once.
  base::Result<std::string> Finish();

 private:
  void handOn(std::string_view piece);
  void handOnWholePieces();

  OutputSink& sink_;
  const Output file_;
  // Less than a piece, waiting for the rest of it; room for a piece and the
  // row that crosses its end, so that the same memory, warm in cache,
  // carries the whole file.
  std::string buffer_;
  base::Digester digest_;  // of every byte handed on
  base::Status written_;   // failed from the first failed write on
  base::Progress* const progress_;  // counts the bytes handed on; null when nobody watches
};

}  // namespace tallowmere::render
