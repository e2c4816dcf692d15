#pragma once

// Removes a scratch directory with everything below it, also on Windows,
// where git's object files are read-only and a read-only file cannot be
// deleted. Failures are ignored: it runs from destructors.
#include <filesystem>
#include <system_error>

namespace tallowmere::testing {

inline void RemoveTree(const std::filesystem::path& dir) {
  namespace fs = std::filesystem;
  std::error_code ec;
  // A test may have taken the rights away to provoke an error.
  fs::permissions(dir, fs::perms::owner_all, fs::perm_options::add, ec);
#ifdef _WIN32
  for (auto it = fs::recursive_directory_iterator(dir, ec); !ec && it != fs::recursive_directory_iterator();
       it.increment(ec)) {
    std::error_code ignored;
    if (!it->is_symlink(ignored)) fs::permissions(it->path(), fs::perms::owner_write, fs::perm_options::add, ignored);
  }
#endif
  fs::remove_all(dir, ec);
}

}  // namespace tallowmere::testing
