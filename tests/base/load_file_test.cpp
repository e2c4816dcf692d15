#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <thread>
#include <utility>

#ifndef _WIN32
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include "base/os/fs.h"
#include "support/files.h"
#include "support/temp_dir.h"

namespace tallowmere::base::os {
namespace {

namespace fs = std::filesystem;

std::string patterned(std::size_t size) {
  std::string bytes(size, '\0');
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>(i * 7 + i / 4096);
  return bytes;
}

// The bytes are the file's, whatever its size: none, less
// than a page, and more than a large page with a ragged end. They stay valid
// when the object holding them is moved.
TEST(LoadFile, HoldsEveryByteOfFilesOfAnySize) {
  const tallowmere::testing::TempDir scratch;
  const std::string large = patterned((std::size_t{2} << 20) + 4097);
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

// Only whole 2 MiB runs inside the range go, and each release says where the
// next goes on from: the bytes of runs the ranges cut are intact.
TEST(LoadFile, ReleaseKeepsWhatIsNotWholeRunsInTheRange) {
  constexpr std::size_t kRun = std::size_t{2} << 20;
  const tallowmere::testing::TempDir scratch;
  const std::string bytes = patterned(5 * kRun + 123);
  const std::string_view want(bytes);
  const fs::path file = scratch.path() / "large";
  tallowmere::testing::WriteFileBytes(file, bytes);
  auto loaded = LoadFile(file.string());
  ASSERT_TRUE(loaded) << loaded.error();
  EXPECT_EQ(loaded->Release(0, kRun - 1), 0u);  // less than a run: nothing goes
  EXPECT_TRUE(loaded->view() == bytes);
  EXPECT_EQ(loaded->Release(0, 2 * kRun + 5), 2 * kRun);
  EXPECT_EQ(loaded->view().size(), bytes.size());
  EXPECT_TRUE(loaded->view().substr(2 * kRun) == want.substr(2 * kRun));
  // A range from inside a run keeps that run: the reader before it may
  // still be there.
  EXPECT_EQ(loaded->Release(3 * kRun + 1, 5 * kRun - 1), 3 * kRun + 1);  // no whole run inside
  EXPECT_EQ(loaded->Release(3 * kRun + 1, 5 * kRun + 5), 5 * kRun);
  EXPECT_TRUE(loaded->view().substr(2 * kRun, 2 * kRun) == want.substr(2 * kRun, 2 * kRun));
  EXPECT_EQ(loaded->Release(5 * kRun, bytes.size()), 5 * kRun);  // the last, partial run stays
  EXPECT_TRUE(loaded->view().substr(5 * kRun) == want.substr(5 * kRun));
}

#ifndef _WIN32
// A file whose size says nothing of its bytes is read as it comes: a pipe
// has no size and grows as it is read, /proc's files claim none, and sysfs'
// claim a page whatever they hold.
TEST(LoadFile, ReadsWhatItsSizeDoesNotTell) {
  const tallowmere::testing::TempDir scratch;
  const std::string pipe = (scratch.path() / "pipe").string();
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
  const std::string written = patterned((std::size_t{5} << 20) + 17);  // past the doubled pages
  std::thread writer([&] {
    const int fd = ::open(pipe.c_str(), O_WRONLY);
    for (std::size_t at = 0; fd >= 0 && at < written.size();) {
      const ssize_t n = ::write(fd, written.data() + at, std::min<std::size_t>(written.size() - at, 65536));
      if (n <= 0) break;
      at += static_cast<std::size_t>(n);
    }
    if (fd >= 0) ::close(fd);
  });
  auto piped = LoadFile(pipe);
  writer.join();
  ASSERT_TRUE(piped) << piped.error();
  EXPECT_TRUE(piped->view() == written);

  const auto status = LoadFile("/proc/self/status");
  ASSERT_TRUE(status) << status.error();
  EXPECT_NE(status->view().find("VmRSS"), std::string_view::npos);

  const std::string sysfs = "/sys/kernel/mm/transparent_hugepage/enabled";
  if (fs::exists(sysfs)) {
    const auto claimed = LoadFile(sysfs);
    ASSERT_TRUE(claimed) << claimed.error();
    EXPECT_EQ(claimed->view(), *ReadFile(sysfs));
    EXPECT_LT(claimed->view().size(), fs::file_size(sysfs));
  }
}
#endif

}  // namespace
}  // namespace tallowmere::base::os
