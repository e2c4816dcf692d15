#pragma once

// A scratch directory for one test or fixture.
#include <filesystem>
#include <string>

namespace tallowmere::testing {

// A fresh, uniquely named directory under the system temp dir, made by the
// constructor (which throws when it cannot make one) and removed with all its
// contents, read-only files included, by the destructor. The object owns the
// directory: paths below it are valid only while the object lives.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  // Absolute.
  const std::filesystem::path& path() const { return path_; }
  std::string str() const { return path_.string(); }
  // Writes bytes to a file below the directory (creating parents); returns its path.
  std::string Write(const std::string& name, const std::string& bytes) const;
  // The bytes of a file below the directory; "" when it cannot be opened.
  std::string Read(const std::string& name) const;

 private:
  std::filesystem::path path_;  // set once by the constructor
};

}  // namespace tallowmere::testing
