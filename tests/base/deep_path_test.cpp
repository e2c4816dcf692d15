// Every file call of the operating-system module on a directory far beyond
// the 260 characters of a plain Windows path, named relative to it with a
// "..": the same calls a run makes, on every platform (under wine on the
// Windows build).
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "base/os/fs.h"
#include "support/temp_dir.h"

namespace tallowmere::base::os {
namespace {

// A new file holding bytes, made as the outputs are.
Status writeNewFile(const std::string& path, std::string_view bytes) {
  NewFile file;
  if (auto created = file.Create(path, 0600); !created) return created;
  if (auto written = file.Append(bytes); !written) return written;
  return file.Close();
}

TEST(DeepPath, EveryFileCallWorksBeyond260Characters) {
  const tallowmere::testing::TempDir scratch;
  const std::string top = JoinPath(scratch.str(), "auditors-working-folder");
  std::string deep = top;
  std::string last;
  for (int i = 0; i < 6; ++i) {
    last = "client-" + std::to_string(i) + "-" + std::string(50, 'x');
    deep = JoinPath(deep, last);
  }
  ASSERT_GT(deep.size(), 300u);

  ASSERT_TRUE(MkdirAll(deep, 0700));
  const std::string file = JoinPath(deep, "extract.csv");
  ASSERT_TRUE(writeNewFile(file, "journal"));
  EXPECT_FALSE(writeNewFile(file, "again"));
  // The same file through "..", as a user may type it.
  const std::string roundabout = JoinPath(JoinPath(JoinPath(deep, ".."), last), "extract.csv");
  auto read = ReadFile(roundabout);
  ASSERT_TRUE(read) << read.error();
  EXPECT_EQ(*read, "journal");
  auto size = FileSize(file);
  ASSERT_TRUE(size) << size.error();
  EXPECT_EQ(*size, 7u);

  auto staged = MakeUniqueDir(deep, ".tallowmere-", 0700);
  ASSERT_TRUE(staged) << staged.error();
  ASSERT_TRUE(writeNewFile(JoinPath(*staged, "report.html"), "page"));
  const std::string out = JoinPath(deep, "out");
  ASSERT_TRUE(RenameNoReplace(*staged, out));
  auto entries = ListDirectory(deep);
  ASSERT_TRUE(entries) << entries.error();
  ASSERT_EQ(entries->size(), 2u);
  auto exists = PathExists(JoinPath(out, "report.html"));
  ASSERT_TRUE(exists) << exists.error();
  EXPECT_TRUE(*exists);

  // Removed here, since the scratch directory's own clean-up need not reach
  // that deep on Windows.
  ASSERT_TRUE(RemoveAll(top));
  exists = PathExists(top);
  ASSERT_TRUE(exists);
  EXPECT_FALSE(*exists);
}

}  // namespace
}  // namespace tallowmere::base::os
