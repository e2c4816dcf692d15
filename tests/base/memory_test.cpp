#include "base/os/memory.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "base/os/fs.h"
#include "support/files.h"
#include "support/temp_dir.h"

namespace tallowmere::base::os {
namespace {

namespace fs = std::filesystem;

// The reservation only changes where memory comes from: blocks below it, above
// it and from a second thread are all usable, and a second call is harmless.
TEST(ReserveHeap, AllocationsBelowAndBeyondItStayUsable) {
  ReserveHeap(std::size_t{8} << 20);
  ReserveHeap(std::size_t{4} << 20);
  std::vector<std::string> blocks;
  for (std::size_t size : {std::size_t{100}, std::size_t{1} << 20, std::size_t{6} << 20, std::size_t{40} << 20}) {
    blocks.emplace_back(size, static_cast<char>('a' + blocks.size()));
  }
  std::string fromThread;
  std::thread([&] { fromThread.assign(std::size_t{3} << 20, 'z'); }).join();
  for (std::size_t i = 0; i < blocks.size(); ++i) {
    EXPECT_EQ(blocks[i].find_first_not_of(static_cast<char>('a' + i)), std::string::npos) << i;
  }
  EXPECT_EQ(fromThread.find_first_not_of('z'), std::string::npos);
}

TEST(FileSize, FollowsLinksAndNamesTheMissingPath) {
  const tallowmere::testing::TempDir scratch;
  const fs::path& dir = scratch.path();
  const fs::path file = dir / "extract.csv";
  tallowmere::testing::WriteFileBytes(file, std::string(12345, 'x'));
  EXPECT_EQ(FileSize(file.string()).value(), 12345u);
  tallowmere::testing::WriteFileBytes(dir / "empty.csv", "");
  EXPECT_EQ(FileSize((dir / "empty.csv").string()).value(), 0u);
#ifndef _WIN32
  fs::create_symlink(file, dir / "link.csv");
  EXPECT_EQ(FileSize((dir / "link.csv").string()).value(), 12345u);
#endif
  const std::string missing = (dir / "missing.csv").string();
  const auto size = FileSize(missing);
  ASSERT_FALSE(size);
#ifdef _WIN32
  // The system's own message, which Windows and wine word differently.
  EXPECT_EQ(size.error().rfind("stat " + missing + ": ", 0), 0u) << size.error();
#else
  EXPECT_EQ(size.error(), "stat " + missing + ": no such file or directory");
#endif
}

}  // namespace
}  // namespace tallowmere::base::os
