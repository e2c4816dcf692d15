#include "base/os/fs.h"

// The parts of the file-system calls that are the same on every platform.
namespace tallowmere::base::os {

Status WriteNewFile(const std::string& path, std::string_view bytes, unsigned mode) {
  NewFile file;
  if (auto created = file.Create(path, mode); !created) return created;
  if (auto written = file.Append(bytes); !written) return written;
  return file.Close();
}

}  // namespace tallowmere::base::os
