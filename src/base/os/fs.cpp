#include "base/os/fs.h"

#include <utility>

#include "base/os/common/files.h"

// The parts of the file-system calls that are the same on every platform.
namespace tallowmere::base::os {

Result<std::string> ReadFile(const std::string& path) {
  FileReader file;
  if (auto opened = file.Open(path); !opened) return std::move(opened).takeError();
  return common::ReadWhole(file.Size(), [&](char* into, std::size_t most) { return file.Read(into, most); });
}

Status WriteNewFile(const std::string& path, std::string_view bytes, unsigned mode) {
  NewFile file;
  if (auto created = file.Create(path, mode); !created) return created;
  if (auto written = file.Append(bytes); !written) return written;
  return file.Close();
}

}  // namespace tallowmere::base::os
