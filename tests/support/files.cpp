#include "support/files.h"

#include <gtest/gtest.h>
#ifndef _WIN32
#include <sys/stat.h>
#endif

#include <algorithm>
#include <fstream>
#include <sstream>

namespace tallowmere::testing {

std::string ReadFileBytes(const std::filesystem::path& path) {
  std::ifstream f(path, std::ios::binary);
  std::ostringstream ss;
  ss << f.rdbuf();
  return ss.str();
}

void WriteFileBytes(const std::filesystem::path& path, std::string_view bytes) {
  std::error_code ec;
  if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path(), ec);
  std::ofstream f(path, std::ios::binary | std::ios::trunc);
  f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  f.close();
  EXPECT_TRUE(f) << "cannot write " << path.string();
}

std::vector<std::string> Entries(const std::filesystem::path& dir) {
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(dir)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

std::string ReadSourceFile(const std::string& relative) {
  return ReadFileBytes(std::string(TM_SOURCE_DIR) + "/" + relative);
}

#ifndef _WIN32
void WriteScript(const std::filesystem::path& path, const std::string& body, unsigned mode) {
  WriteFileBytes(path, "#!/bin/sh\n" + body);
  EXPECT_EQ(::chmod(path.c_str(), mode), 0) << path.string();
}
#endif

}  // namespace tallowmere::testing
