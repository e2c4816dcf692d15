#include "render/memory_output.h"

namespace tallowmere::render {

base::Status MemoryOutput::Open(std::span<const Output> files) {
  files_ = {};
  made_ = files;
  published_ = false;
  return {};
}

base::Status MemoryOutput::Append(Output file, std::string_view bytes) {
  files_[file].append(bytes);
  return {};
}

base::Status MemoryOutput::Close(Output) { return {}; }

base::Status MemoryOutput::Publish() {
  published_ = true;
  return {};
}

std::map<std::string, std::string> MemoryOutput::Files() const {
  std::map<std::string, std::string> files;
  if (!published_) return files;
  for (const Output file : made_) files.emplace(FileName(file), files_[file]);
  return files;
}

}  // namespace tallowmere::render
