// The staging directory's ownership: what the publication tests cannot reach
// through a run. A rename that fails because something appeared at the target
// leaves that thing alone and the directory to its owner, whose end removes
// it; a renamed directory is no longer the owner's; a move hands it on.
#include "base/os/staging_dir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <optional>

#include "support/files.h"
#include "support/temp_dir.h"

namespace tallowmere::base::os {
namespace {

namespace fs = std::filesystem;

class StagingDirTest : public ::testing::Test {
 protected:
  std::string at(const std::string& rel) const { return (root_ / rel).string(); }
  std::vector<std::string> entries() const { return testing::Entries(root_); }
  // A staging directory holding one closed file.
  StagingDir filled() const {
    auto dir = StagingDir::Make(root_.string(), ".tallowmere-", 0700);
    EXPECT_TRUE(dir.ok()) << dir.error();
    auto file = dir->Create("report.html", 0600);
    EXPECT_TRUE(file.ok()) << file.error();
    EXPECT_TRUE(file->Append("<html>").ok());
    EXPECT_TRUE(file->Close().ok());
    return std::move(*dir);
  }

  testing::TempDir scratch_;
  const fs::path root_ = scratch_.path();
};

TEST_F(StagingDirTest, FailedRenameLeavesTheTargetAloneAndTheEndRemovesTheDirectory) {
  fs::create_directory(root_ / "empty");
  std::ofstream(root_ / "file") << "old";
  {
    StagingDir dir = filled();
    const std::string staged = dir.path();
    for (const char* name : {"empty", "file"}) {
      auto renamed = dir.RenameTo(at(name));
      ASSERT_FALSE(renamed.ok()) << name;
      EXPECT_EQ(renamed.error().rfind("rename " + staged + " " + at(name) + ": ", 0), 0U) << renamed.error();
    }
    EXPECT_EQ(dir.path(), staged);
    EXPECT_EQ(testing::ReadFileBytes(fs::path(staged) / "report.html"), "<html>");
  }
  EXPECT_EQ(entries(), (std::vector<std::string>{"empty", "file"}));
  EXPECT_TRUE(fs::is_empty(root_ / "empty"));
  EXPECT_EQ(testing::ReadFileBytes(root_ / "file"), "old");
}

TEST_F(StagingDirTest, RenamedDirectoryIsNoLongerTheOwners) {
  {
    StagingDir dir = filled();
    ASSERT_TRUE(dir.RenameTo(at("out")).ok());
    EXPECT_EQ(dir.path(), "");
    // Nothing is made where the directory was, nor in the working directory.
    EXPECT_FALSE(dir.Create("late.txt", 0600).ok());
  }
  EXPECT_EQ(entries(), std::vector<std::string>{"out"});
  EXPECT_EQ(testing::ReadFileBytes(root_ / "out" / "report.html"), "<html>");
}

TEST_F(StagingDirTest, MoveHandsTheDirectoryOn) {
  std::optional<StagingDir> second;
  {
    StagingDir first = filled();
    second.emplace(std::move(first));
  }
  ASSERT_EQ(entries().size(), 1U);
  EXPECT_EQ(testing::ReadFileBytes(fs::path(second->path()) / "report.html"), "<html>");
  second.reset();
  EXPECT_EQ(entries(), std::vector<std::string>{});
}

}  // namespace
}  // namespace tallowmere::base::os
