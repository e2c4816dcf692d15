#pragma once

// Helpers for end-to-end tests: drive cli::run with real files in a fresh
// temporary directory.
#include <filesystem>
#include <string>
#include <vector>

namespace tallowmere::testing {

struct RunResult {
  int status = -1;
  std::string out;
  std::string err;
};

// Calls cli::run with args (after the program name), capturing both streams.
RunResult RunCli(const std::vector<std::string>& args);

// The bytes of a file of the source tree, by its path relative to the root.
std::string ReadSourceFile(const std::string& relative);

// A fresh directory under the system temp dir, removed with the object.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::filesystem::path& path() const { return path_; }
  // Writes bytes to a file below the directory (creating parents); returns its path.
  std::string Write(const std::string& name, const std::string& bytes) const;
  std::string Read(const std::string& name) const;

 private:
  std::filesystem::path path_;
};

}  // namespace tallowmere::testing
