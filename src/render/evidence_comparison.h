#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "base/digest.h"
#include "base/os/fs.h"
#include "render/output_sink.h"

namespace tallowmere::render {

// Where one made file and its evidence file first part, and what each holds
// there.
struct FileDifference {
  std::uint64_t line = 1;    // the line of the first byte that differs, counted from 1
  std::uint64_t column = 1;  // its byte in that line, counted from 1
  // That line on each side from its start, cut at kShownLineBytes; a side
  // that has ended there shows what it had of the line.
  std::string evidenceLine;
  std::string madeLine;
  bool evidenceEnded = false;  // the evidence file ends at the difference
  bool madeEnded = false;      // the made file ends at the difference
};

// What one output file came to against the evidence's copy.
struct FileComparison {
  bool same = false;           // the evidence holds exactly the bytes made
  FileDifference difference;   // when not the same
  std::string evidenceDigest;  // SHA-256 of the evidence file, read whole
};

// A sink that writes nothing: it compares each output file, as it is made,
// with the file of the same name in an evidence directory, reading that file
// front to back beside it, so that neither is ever held whole. Comparing
// goes on to the end of each file whatever it finds, to hash the evidence
// file whole. A difference is a result, not a failure; the sink fails only
// when an evidence file cannot be opened or read.
//
// Generate's rules for sinks hold: the files may be compared on different
// threads at once, each on one thread at a time. Read the results after
// Generate returned.
class EvidenceComparison final : public OutputSink {
 public:
  static constexpr std::size_t kShownLineBytes = 200;

  explicit EvidenceComparison(std::string directory);

  base::Status Open(std::span<const Output> files) override;
  base::Status Append(Output file, std::string_view bytes) override;
  base::Status Close(Output file) override;
  base::Status Publish() override;

  const FileComparison& operator[](Output file) const { return files_[file].result; }

 private:
  // One file's comparison as it goes; touched only by the thread making the
  // file.
  struct File {
    base::os::FileReader evidence;
    bool evidenceEnded = false;
    std::string scratch;          // the evidence's bytes matching the piece made
    base::Digester digest;        // of every evidence byte read
    std::uint64_t offset = 0;     // bytes made so far
    std::uint64_t line = 1;       // the line the next byte made is on
    std::uint64_t lineOffset = 0; // where that line begins
    std::string lineStart;        // its first bytes, up to kShownLineBytes
    bool differs = false;
    bool evidenceLineDone = false;  // the evidence's line of the difference is whole
    bool madeLineDone = false;      // the made line of the difference is whole
    FileComparison result;
  };

  // Reads up to `most` evidence bytes into scratch, fewer only at its end.
  base::Status readEvidence(File& f, std::size_t most);
  void markDifference(File& f, std::size_t atMade, std::string_view made, std::size_t gotEvidence);

  const std::string directory_;
  PerOutput<File> files_;
};

}  // namespace tallowmere::render
