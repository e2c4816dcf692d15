#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>

#include "base/os/fs.h"
#include "support/files.h"
#include "support/temp_dir.h"

namespace tallowmere::base::os {
namespace {

namespace fs = std::filesystem;

// Mapped or read, the bytes are the file's, whatever its size: none, less
// than a page, and more than a large page with a ragged end. They stay valid
// when the object holding them is moved.
TEST(LoadFile, HoldsEveryByteOfFilesOfAnySize) {
  const tallowmere::testing::TempDir scratch;
  std::string large((std::size_t{2} << 20) + 4097, '\0');
  for (std::size_t i = 0; i < large.size(); ++i) large[i] = static_cast<char>(i * 7 + i / 4096);
  for (const std::string& bytes : {std::string(), std::string("a\r\nb"), large}) {
    const fs::path file = scratch.path() / ("f" + std::to_string(bytes.size()));
    tallowmere::testing::WriteFileBytes(file, bytes);
    auto loaded = LoadFile(file.string());
    ASSERT_TRUE(loaded) << loaded.error();
    FileBytes moved = std::move(*loaded);
    EXPECT_TRUE(moved.view() == bytes) << bytes.size();
  }
}

TEST(LoadFile, FailsAsReadFileDoes) {
  const tallowmere::testing::TempDir scratch;
  const std::string missing = (scratch.path() / "missing.csv").string();
  const std::string dir = scratch.path().string();
  for (const std::string& path : {missing, dir}) {
    const auto loaded = LoadFile(path);
    ASSERT_FALSE(loaded) << path;
    EXPECT_EQ(loaded.error(), ReadFile(path).error());
  }
}

#ifndef _WIN32
// What cannot be mapped is read: a pipe has no size, and /proc's files claim
// none.
TEST(LoadFile, ReadsWhatHasNoSize) {
  const auto loaded = LoadFile("/proc/self/status");
  ASSERT_TRUE(loaded) << loaded.error();
  EXPECT_NE(loaded->view().find("VmRSS"), std::string_view::npos);
}
#endif

}  // namespace
}  // namespace tallowmere::base::os
