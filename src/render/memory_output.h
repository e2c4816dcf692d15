#pragma once

#include <map>
#include <string>
#include <string_view>

#include "render/output_sink.h"

namespace tallowmere::render {

// The output files kept in memory, for tests and fuzzing: the same Generate
// as a run's, with the bytes at hand afterwards. Never fails.
class MemoryOutput final : public OutputSink {
 public:
  base::Status Open(std::span<const Output> files) override;
  base::Status Append(Output file, std::string_view bytes) override;
  base::Status Close(Output file) override;
  base::Status Publish() override;

  // A file's bytes as made so far.
  const std::string& operator[](Output file) const { return files_[file]; }
  // Every file made by name, once published; empty before.
  std::map<std::string, std::string> Files() const;

 private:
  PerOutput<std::string> files_;
  std::span<const Output> made_;  // as opened
  bool published_ = false;
};

}  // namespace tallowmere::render
