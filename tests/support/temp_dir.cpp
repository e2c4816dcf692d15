#include "support/temp_dir.h"

#include <random>
#include <stdexcept>

#include "support/files.h"
#include "support/remove_tree.h"

namespace tallowmere::testing {

TempDir::TempDir() {
  std::random_device rd;
  for (int attempt = 0; attempt < 100; ++attempt) {
    auto candidate = std::filesystem::temp_directory_path() / ("tallowmere-test-" + std::to_string(rd()));
    if (std::filesystem::create_directory(candidate)) {
      path_ = candidate;
      return;
    }
  }
  throw std::runtime_error("cannot create a temporary directory");
}

TempDir::~TempDir() { RemoveTree(path_); }

std::string TempDir::Write(const std::string& name, const std::string& bytes) const {
  const auto p = path_ / name;
  WriteFileBytes(p, bytes);
  return p.string();
}

std::string TempDir::Read(const std::string& name) const { return ReadFileBytes(path_ / name); }

}  // namespace tallowmere::testing
