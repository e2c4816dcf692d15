#include "render/write.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

#include "base/os/fs.h"
#include "render/out_path.h"

namespace tallowmere::render {
namespace {

namespace fs = std::filesystem;

const FileMap kFiles = {
    {"report.html", "<!doctype html>\n"},
    {"findings.csv", "kind,severity\n"},
    {"summary.json", "{}\n"},
    {"manifest.json", "{\n}\n"},
    {"extra.txt", "never written"},
};

std::string readFile(const fs::path& p) {
  std::ifstream f(p, std::ios::binary);
  std::ostringstream ss;
  ss << f.rdbuf();
  return ss.str();
}

unsigned modeOf(const fs::path& p) {
  struct stat st {};
  EXPECT_EQ(::lstat(p.c_str(), &st), 0) << p;
  return st.st_mode & 07777;
}

// Names in dir that start like a staging directory.
std::vector<std::string> stagingLeft(const fs::path& dir) {
  std::vector<std::string> left;
  for (const auto& e : fs::directory_iterator(dir)) {
    const std::string name = e.path().filename().string();
    if (name.rfind(".tallowmere-", 0) == 0) left.push_back(name);
  }
  return left;
}

class WriteTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::random_device rd;
    root_ = fs::temp_directory_path() / ("tallowmere-write-" + std::to_string(rd()));
    fs::create_directory(root_);
    oldMask_ = ::umask(022);
  }
  void TearDown() override {
    ::umask(oldMask_);
    std::error_code ec;
    fs::remove_all(root_, ec);
  }
  std::string at(const std::string& rel) const { return (root_ / rel).string(); }

  void expectPublished(const fs::path& dir) const {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"findings.csv", "manifest.json", "report.html", "summary.json"}));
    for (const auto& name : names) EXPECT_EQ(readFile(dir / name), kFiles.at(name)) << name;
  }

  fs::path root_;
  mode_t oldMask_ = 022;
};

TEST_F(WriteTest, PublishesThreeLevelsDownWithOwnerOnlyModes) {
  for (const mode_t mask : {mode_t{022}, mode_t{077}}) {
    ::umask(mask);
    const std::string sub = "mask" + std::to_string(mask);
    ASSERT_TRUE(Write(at(sub + "/a/b/out"), kFiles).ok());
    expectPublished(root_ / sub / "a/b/out");
    for (const char* dir : {"", "/a", "/a/b", "/a/b/out"}) EXPECT_EQ(modeOf(root_ / (sub + dir)), 0700U) << dir;
    for (const char* file : {"report.html", "findings.csv", "summary.json", "manifest.json"}) {
      EXPECT_EQ(modeOf(root_ / sub / "a/b/out" / file), 0600U) << file;
    }
    EXPECT_TRUE(stagingLeft(root_ / sub / "a/b").empty());
  }
}

TEST_F(WriteTest, RefusesEveryExistingTargetAndLeavesItAlone) {
  fs::create_directory(root_ / "full");
  std::ofstream(root_ / "full/keep.txt") << "keep";
  fs::create_directory(root_ / "empty");
  std::ofstream(root_ / "file") << "file";
  fs::create_directory_symlink(root_ / "full", root_ / "link");
  fs::create_symlink(root_ / "nowhere", root_ / "dangling");

  for (const char* name : {"full", "empty", "file", "link", "dangling"}) {
    for (const std::string suffix : {"", "/"}) {
      const std::string target = at(name) + suffix;
      auto st = Write(target, kFiles);
      ASSERT_FALSE(st.ok()) << target;
      EXPECT_EQ(st.error(), "output path exists: " + target + "; choose a new --out directory");
    }
  }
  EXPECT_EQ(readFile(root_ / "full/keep.txt"), "keep");
  EXPECT_TRUE(fs::is_empty(root_ / "empty"));
  EXPECT_EQ(readFile(root_ / "file"), "file");
  EXPECT_EQ(fs::read_symlink(root_ / "link"), root_ / "full");
  EXPECT_EQ(fs::read_symlink(root_ / "dangling"), root_ / "nowhere");
  EXPECT_FALSE(fs::exists(root_ / "nowhere"));
  EXPECT_TRUE(stagingLeft(root_).empty());
}

TEST_F(WriteTest, TrailingSeparatorPublishesTheSameDirectory) {
  ASSERT_TRUE(Write(at("out/"), kFiles).ok());
  expectPublished(root_ / "out");
  ASSERT_TRUE(Write(at("deep//x///"), kFiles).ok());
  expectPublished(root_ / "deep/x");
  EXPECT_TRUE(stagingLeft(root_).empty());
  EXPECT_TRUE(stagingLeft(root_ / "deep").empty());
}

TEST_F(WriteTest, RelativeTargetWithoutSeparatorStagesInTheCurrentDirectory) {
  const fs::path old = fs::current_path();
  fs::current_path(root_);
  auto first = Write("out", kFiles);
  auto again = Write("out", kFiles);
  fs::current_path(old);
  ASSERT_TRUE(first.ok()) << first.error();
  expectPublished(root_ / "out");
  ASSERT_FALSE(again.ok());
  EXPECT_EQ(again.error(), "output path exists: out; choose a new --out directory");
  expectPublished(root_ / "out");
  EXPECT_TRUE(stagingLeft(root_).empty());
}

// What a killed run left behind is neither reused nor removed.
TEST_F(WriteTest, LeavesAnEarlierStagingDirectoryAlone) {
  fs::create_directory(root_ / ".tallowmere-7");
  std::ofstream(root_ / ".tallowmere-7/report.html") << "old run";
  ASSERT_TRUE(Write(at("out"), kFiles).ok());
  expectPublished(root_ / "out");
  EXPECT_EQ(stagingLeft(root_), std::vector<std::string>{".tallowmere-7"});
  EXPECT_EQ(readFile(root_ / ".tallowmere-7/report.html"), "old run");
}

TEST_F(WriteTest, MissingOutputRemovesTheStagingDirectory) {
  FileMap partial = kFiles;
  partial.erase("manifest.json");
  auto st = Write(at("p/out"), partial);
  ASSERT_FALSE(st.ok());
  EXPECT_EQ(st.error(), "missing output manifest.json");
  EXPECT_FALSE(fs::exists(root_ / "p/out"));
  EXPECT_TRUE(fs::is_directory(root_ / "p"));  // created parents stay
  EXPECT_TRUE(fs::is_empty(root_ / "p"));

  partial.erase("report.html");
  st = Write(at("p/out"), partial);
  ASSERT_FALSE(st.ok());
  EXPECT_EQ(st.error(), "missing output report.html");
  EXPECT_TRUE(fs::is_empty(root_ / "p"));
}

TEST_F(WriteTest, SystemErrorsPassThrough) {
  std::ofstream(root_ / "file") << "file";
  auto throughFile = Write(at("file/out"), kFiles);
  ASSERT_FALSE(throughFile.ok());
  EXPECT_EQ(throughFile.error(), "lstat " + at("file/out") + ": not a directory");

  auto parentIsFile = Write(at("file/sub/out"), kFiles);
  ASSERT_FALSE(parentIsFile.ok());
  EXPECT_EQ(parentIsFile.error(), "lstat " + at("file/sub/out") + ": not a directory");

  // A dangling link above the target reads as missing, but cannot be made.
  fs::create_symlink(root_ / "nowhere", root_ / "dangling");
  auto danglingParent = Write(at("dangling/out"), kFiles);
  ASSERT_FALSE(danglingParent.ok());
  EXPECT_EQ(danglingParent.error(), "mkdir " + at("dangling") + ": file exists");
  EXPECT_FALSE(fs::exists(root_ / "nowhere"));
}

TEST_F(WriteTest, PermissionDeniedPassesThrough) {
  if (::geteuid() == 0) GTEST_SKIP() << "permission checks do not apply to root";
  fs::create_directory(root_ / "locked");
  fs::permissions(root_ / "locked", fs::perms::owner_read | fs::perms::owner_exec);
  auto denied = Write(at("locked/a/out"), kFiles);
  fs::permissions(root_ / "locked", fs::perms::owner_all);
  ASSERT_FALSE(denied.ok());
  EXPECT_EQ(denied.error(), "mkdir " + at("locked/a") + ": permission denied");
}

// The guard against a target that appears after the last check: the rename
// itself refuses to replace anything, an empty directory included.
TEST_F(WriteTest, RenameNeverReplaces) {
  fs::create_directory(root_ / "staged");
  std::ofstream(root_ / "staged/report.html") << "new";
  fs::create_directory(root_ / "empty");
  std::ofstream(root_ / "file") << "old";

  for (const char* name : {"empty", "file"}) {
    auto st = base::os::RenameNoReplace(at("staged"), at(name));
    ASSERT_FALSE(st.ok()) << name;
    EXPECT_EQ(st.error(), "rename " + at("staged") + " " + at(name) + ": file exists");
  }
  EXPECT_TRUE(fs::is_empty(root_ / "empty"));
  EXPECT_EQ(readFile(root_ / "file"), "old");
  EXPECT_EQ(readFile(root_ / "staged/report.html"), "new");

  ASSERT_TRUE(base::os::RenameNoReplace(at("staged"), at("fresh")).ok());
  EXPECT_EQ(readFile(root_ / "fresh/report.html"), "new");
}

TEST_F(WriteTest, NewFileNeverWritesThroughAnExistingName) {
  std::ofstream(root_ / "victim") << "victim";
  fs::create_symlink(root_ / "victim", root_ / "link");
  fs::create_symlink(root_ / "absent", root_ / "dangling");
  for (const char* name : {"victim", "link", "dangling"}) {
    auto st = base::os::WriteNewFile(at(name), "evil", 0600);
    ASSERT_FALSE(st.ok()) << name;
    EXPECT_EQ(st.error(), "open " + at(name) + ": file exists");
  }
  EXPECT_EQ(readFile(root_ / "victim"), "victim");
  EXPECT_FALSE(fs::exists(root_ / "absent"));
}

TEST_F(WriteTest, UniqueDirectoriesAreNewAndNamedByPrefix) {
  auto a = base::os::MakeUniqueDir(root_.string(), ".tallowmere-", 0700);
  auto b = base::os::MakeUniqueDir(root_.string() + "/", ".tallowmere-", 0700);
  ASSERT_TRUE(a.ok() && b.ok());
  EXPECT_NE(*a, *b);
  for (const std::string& dir : {*a, *b}) {
    const std::string name = fs::path(dir).filename().string();
    ASSERT_EQ(name.rfind(".tallowmere-", 0), 0U) << name;
    const std::string digits = name.substr(12);
    EXPECT_FALSE(digits.empty());
    EXPECT_EQ(digits.find_first_not_of("0123456789"), std::string::npos) << name;
    EXPECT_LE(std::stoull(digits), 4294967295ULL);
    EXPECT_EQ(fs::path(dir).parent_path(), root_);
  }
  auto missing = base::os::MakeUniqueDir(at("absent"), ".tallowmere-", 0700);
  ASSERT_FALSE(missing.ok());
  EXPECT_EQ(missing.error().rfind("mkdir " + at("absent") + "/.tallowmere-", 0), 0U) << missing.error();
  EXPECT_NE(missing.error().find(": no such file or directory"), std::string::npos);
}

TEST(ParentDir, Posix) {
  struct Case {
    const char* in;
    const char* want;
  } cases[] = {
      {"out", "."},          {"out/", "."},        {"out///", "."},       {"a/b/out", "a/b"},
      {"a//b/./out/", "a/b"}, {"a/../out", "."},    {"../out", ".."},      {"../../x/out", "../../x"},
      {"/out", "/"},         {"/a/out", "/a"},     {"/../out", "/"},      {"./out", "."},
      {"a/b/../../../out", ".."}, {"", "."},       {"C:\\x\\out", "."},   {"/", "/"},
  };
  for (const auto& c : cases) EXPECT_EQ(ParentDir(c.in, PathSyntax::Posix), c.want) << c.in;
}

TEST(ParentDir, Windows) {
  struct Case {
    const char* in;
    const char* want;
  } cases[] = {
      {"out", "."},
      {"out\\", "."},
      {"a\\b\\out", "a\\b"},
      {"a/b/out/", "a\\b"},
      {"C:\\reports\\out", "C:\\reports"},
      {"C:\\out", "C:\\"},
      {"C:out", "C:."},
      {"C:\\a\\..\\..\\out\\", "C:\\"},
      {"\\\\host\\share\\out", "\\\\host\\share\\"},
      {"\\\\host\\share\\a\\out", "\\\\host\\share\\a"},
  };
  for (const auto& c : cases) EXPECT_EQ(ParentDir(c.in, PathSyntax::Windows), c.want) << c.in;
}

TEST(TrimTrailingSeparators, KeepsRoots) {
  EXPECT_EQ(TrimTrailingSeparators("out//", PathSyntax::Posix), "out");
  EXPECT_EQ(TrimTrailingSeparators("///", PathSyntax::Posix), "/");
  EXPECT_EQ(TrimTrailingSeparators("out\\/", PathSyntax::Windows), "out");
  EXPECT_EQ(TrimTrailingSeparators("C:\\\\", PathSyntax::Windows), "C:\\");
  EXPECT_EQ(TrimTrailingSeparators("out\\", PathSyntax::Posix), "out\\");
}

}  // namespace
}  // namespace tallowmere::render
