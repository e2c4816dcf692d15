// Publication of the output directory, through Generate as a run does it.
#include "render/output_directory.h"

#include <gtest/gtest.h>
#ifdef _WIN32
#include "base/os/windows/system.h"
// After windows.h.
#include <aclapi.h>
#include <sddl.h>

#include "base/os/windows/wide.h"
#else
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "base/os/fs.h"
#include "generated.h"
#include "render/generate.h"
#include "render/out_path.h"
#include "support/files.h"
#include "support/outputs.h"
#include "support/temp_dir.h"

namespace tallowmere::render {
namespace {

namespace fs = std::filesystem;

#ifdef _WIN32
// Used in plain if statements, so both branches have to compile on both systems; code that calls
// one system's own functions stays under #ifdef.
constexpr bool kWindows = true;
#else
constexpr bool kWindows = false;
#endif

// The smallest report a run publishes.
const audit::Report& smallReport() {
  // Built once, at the first call; the reference stays valid for the rest of the run.
  static const audit::Report r = [] {
    audit::Report x;
    const cctz::time_zone utc = cctz::utc_time_zone();
    x.Coverage.Window = {base::Instant(1740787200, 0, utc), base::Instant(1740873600, 0, utc)};
    x.Verdict = "Coverage checks complete — no findings in the recorded evidence";
    return x;
  }();
  return r;
}

// Publishes the small report's files at target, as a run does.
base::Status publish(const std::string& target) {
  // The directory object lives only for this call, so its destructor has run before a test looks
  // for leftover staging directories.
  OutputDirectory directory(target);
  return Generate({}, {}, "v", smallReport(), "", directory);
}

#ifndef _WIN32
// lstat looks at the name itself and not at what a link points to. The mask 07777 keeps the
// setuid, setgid and sticky bits, so a stray one fails the comparison too.
unsigned modeOf(const fs::path& p) {
  struct stat st {};
  EXPECT_EQ(::lstat(p.c_str(), &st), 0) << p;
  return st.st_mode & 07777;
}
#endif

// Names in dir that start like a staging directory.
std::vector<std::string> stagingLeft(const fs::path& dir) {
  std::vector<std::string> left;
  for (const auto& e : fs::directory_iterator(dir)) {
    const std::string name = e.path().filename().string();
    // rfind with position 0 can match only at the start, so this is a prefix test.
    if (name.rfind(".tallowmere-", 0) == 0) left.push_back(name);
  }
  return left;
}

#ifdef _WIN32
// The current user's SID as text, as the descriptors below must name it.
std::string currentUser() {
  HANDLE token = nullptr;
  EXPECT_NE(OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token), 0);
  DWORD size = 0;
  // The first call has no buffer and serves only to learn the size; its failure is expected.
  GetTokenInformation(token, TokenUser, nullptr, 0, &size);
  std::vector<unsigned char> buf(size);
  EXPECT_NE(GetTokenInformation(token, TokenUser, buf.data(), size, &size), 0);
  CloseHandle(token);
  wchar_t* text = nullptr;
  // The SID pointer leads into buf, so buf must live until the text has been made.
  ConvertSidToStringSidW(reinterpret_cast<TOKEN_USER*>(buf.data())->User.Sid, &text);
  const std::string out = base::os::windows::narrow(text);
  // The text was allocated by ConvertSidToStringSidW, and LocalFree is the matching release.
  LocalFree(text);
  return out;
}

// Owner-only on Windows: a protected DACL (nothing inherited from above)
// whose one entry allows the current user; "" when it is so, else what
// differs.
std::string ownerOnlyProblem(const fs::path& p) {
  // dacl will point into the block returned as sd, so only sd is freed, and only after the last
  // look at dacl.
  PACL dacl = nullptr;
  PSECURITY_DESCRIPTOR sd = nullptr;
  if (GetNamedSecurityInfoW(p.wstring().c_str(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr, nullptr, &dacl,
                            nullptr, &sd) != ERROR_SUCCESS) {
    return "no security information";
  }
  std::string problem;
  SECURITY_DESCRIPTOR_CONTROL control = 0;
  DWORD revision = 0;
  GetSecurityDescriptorControl(sd, &control, &revision);
  if ((control & SE_DACL_PROTECTED) == 0) problem += "DACL not protected; ";
  // A missing DACL grants everyone full access, whereas one with no entries grants nobody any; the
  // latter is reported below as "0 entries".
  if (dacl == nullptr) {
    problem += "no DACL (everyone allowed)";
  } else if (dacl->AceCount != 1) {
    problem += std::to_string(dacl->AceCount) + " entries";
  } else {
    void* ace = nullptr;
    GetAce(dacl, 0, &ace);
    auto* allowed = static_cast<ACCESS_ALLOWED_ACE*>(ace);
    wchar_t* sid = nullptr;
    // The SID is stored in place at the end of the entry, and SidStart is its first word, so the
    // address of that field is the SID.
    ConvertSidToStringSidW(reinterpret_cast<PSID>(&allowed->SidStart), &sid);
    const std::string who = base::os::windows::narrow(sid);
    LocalFree(sid);
    if (allowed->Header.AceType != ACCESS_ALLOWED_ACE_TYPE) problem += "not an allowing entry; ";
    if (who != currentUser()) problem += "entry for " + who;
  }
  LocalFree(sd);
  return problem;
}

std::string reason(DWORD code) { return base::os::windows::errorText(code); }

// Wine applies a new object's descriptor (a DACL without others takes the
// Unix "other" bits away, which scripts/windows.sh checks on the published
// examples) but reads back a DACL made from the Unix mode bits.
bool underWine() { return GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "wine_get_version") != nullptr; }
// A macro because GTEST_SKIP returns from the function it stands in; inside a helper it would
// leave only the helper and the test would go on.
#define SKIP_DACL_UNDER_WINE() \
  if (underWine()) GTEST_SKIP() << "wine reads back no stored DACL; owner-only is checked through the Unix modes"

#endif

// Gives each test a scratch directory of its own and, on POSIX, a known umask, so that the modes
// do not depend on the shell that started the tests. The mask belongs to the whole process, so it
// is put back afterwards.
class WriteTest : public ::testing::Test {
 protected:
  void SetUp() override {
#ifndef _WIN32
    // umask returns the mask it replaces, which TearDown needs.
    oldMask_ = ::umask(022);
#endif
  }
  void TearDown() override {
#ifndef _WIN32
    ::umask(oldMask_);
#endif
  }
  std::string at(const std::string& rel) const { return (root_ / rel).string(); }

  // Exactly the four files, each with the bytes Generate makes in memory.
  void expectPublished(const fs::path& dir) const {
    // The defaults of GenerateInMemory (no metadata, version "v", no head) are what publish
    // passes. The two must stay in step, or the manifest bytes differ.
    static const auto expected = testing::GenerateInMemory(smallReport()).files;
    const std::vector<std::string> names = testing::Entries(dir);
    EXPECT_EQ(names, testing::kFourOutputs);
    // EXPECT_TRUE on a comparison, unlike EXPECT_EQ, does not print two whole files when they
    // differ.
    for (const auto& name : names) EXPECT_TRUE(testing::ReadFileBytes(dir / name) == expected.at(name)) << name;
  }

  testing::TempDir scratch_;
  // Refers into scratch_, so it must stay declared after it: members are initialized in order of
  // declaration.
  const fs::path& root_ = scratch_.path();
#ifndef _WIN32
  mode_t oldMask_ = 022;
#endif
};

#ifndef _WIN32

// Two masks show that the modes do not come from the mask: plain 0777 under 022 would give 0755.
// The directory names carry the mask in decimal, "mask18" and "mask63".
TEST_F(WriteTest, PublishesThreeLevelsDownWithOwnerOnlyModes) {
  for (const mode_t mask : {mode_t{022}, mode_t{077}}) {
    ::umask(mask);
    const std::string sub = "mask" + std::to_string(mask);
    ASSERT_TRUE(publish(at(sub + "/a/b/out")).ok());
    expectPublished(root_ / sub / "a/b/out");
    // The empty entry is the mask directory itself, which publish also had to make.
    for (const char* dir : {"", "/a", "/a/b", "/a/b/out"}) EXPECT_EQ(modeOf(root_ / (sub + dir)), 0700U) << dir;
    for (const char* file : {"report.html", "findings.csv", "summary.json", "manifest.json"}) {
      EXPECT_EQ(modeOf(root_ / sub / "a/b/out" / file), 0600U) << file;
    }
    // The staging directory is looked for beside the target, in its parent.
    EXPECT_TRUE(stagingLeft(root_ / sub / "a/b").empty());
  }
}

#endif

// The second target also has a doubled separator inside. Both parents are searched for leftovers,
// since each target has its own.
TEST_F(WriteTest, TrailingSeparatorPublishesTheSameDirectory) {
  ASSERT_TRUE(publish(at("out/")).ok());
  expectPublished(root_ / "out");
  ASSERT_TRUE(publish(at("deep//x///")).ok());
  expectPublished(root_ / "deep/x");
  EXPECT_TRUE(stagingLeft(root_).empty());
  EXPECT_TRUE(stagingLeft(root_ / "deep").empty());
}

TEST_F(WriteTest, RelativeTargetWithoutSeparatorStagesInTheCurrentDirectory) {
  // The current directory belongs to the whole process. It is restored before the first ASSERT,
  // which could otherwise leave the test with it changed.
  const fs::path old = fs::current_path();
  fs::current_path(root_);
  auto first = publish("out");
  auto again = publish("out");
  fs::current_path(old);
  ASSERT_TRUE(first.ok()) << first.error();
  expectPublished(root_ / "out");
  ASSERT_FALSE(again.ok());
  // The message names the target as it was given, not as an absolute path.
  EXPECT_EQ(again.error(), "output path exists: out; choose a new --out directory");
  expectPublished(root_ / "out");
  EXPECT_TRUE(stagingLeft(root_).empty());
}

// What a killed run left behind is neither reused nor removed.
TEST_F(WriteTest, LeavesAnEarlierStagingDirectoryAlone) {
  fs::create_directory(root_ / ".tallowmere-7");
  std::ofstream(root_ / ".tallowmere-7/report.html") << "old run";
  ASSERT_TRUE(publish(at("out")).ok());
  expectPublished(root_ / "out");
  // Exactly the old directory is left: this run's own staging directory is gone, and the old one
  // was not swept away with it.
  EXPECT_EQ(stagingLeft(root_), std::vector<std::string>{".tallowmere-7"});
  EXPECT_EQ(testing::ReadFileBytes(root_ / ".tallowmere-7/report.html"), "old run");
}

#ifndef _WIN32
TEST_F(WriteTest, PermissionDeniedPassesThrough) {
  // Root passes permission checks whatever the mode, so the mkdir would succeed.
  if (::geteuid() == 0) GTEST_SKIP() << "permission checks do not apply to root";
  fs::create_directory(root_ / "locked");
  // Read and search but no write: looking up "a" below it reports a missing name, and making it is
  // the step that fails.
  fs::permissions(root_ / "locked", fs::perms::owner_read | fs::perms::owner_exec);
  auto denied = publish(at("locked/a/out"));
  // Restored before the assertions, so that the scratch directory can be removed even when one of
  // them ends the test.
  fs::permissions(root_ / "locked", fs::perms::owner_all);
  ASSERT_FALSE(denied.ok());
  // The path in the message is the first missing parent, where the work stopped, not the target.
  EXPECT_EQ(denied.error(), "mkdir " + at("locked/a") + ": permission denied");
}

#else
TEST_F(WriteTest, PublishesThreeLevelsDownOwnerOnly) {
  // Backslash and slash are mixed on purpose; both separate names on Windows.
  ASSERT_TRUE(publish(at("a\\b/out")).ok());
  expectPublished(root_ / "a/b/out");
  EXPECT_TRUE(stagingLeft(root_ / "a/b").empty());
  // Placed after the checks on content and leftovers, so those still run under wine.
  SKIP_DACL_UNDER_WINE();
  for (const char* dir : {"a", "a/b", "a/b/out"}) EXPECT_EQ(ownerOnlyProblem(root_ / dir), "") << dir;
  for (const char* file : {"report.html", "findings.csv", "summary.json", "manifest.json"}) {
    EXPECT_EQ(ownerOnlyProblem(root_ / "a/b/out" / file), "") << file;
    EXPECT_EQ(GetFileAttributesW((root_ / "a/b/out" / file).wstring().c_str()) & FILE_ATTRIBUTE_READONLY, 0u);
  }
  EXPECT_TRUE(stagingLeft(root_ / "a/b").empty());
  // The folder the tool did not make keeps what it had.
  EXPECT_NE(ownerOnlyProblem(root_), "");
}

// Drive letters, backslashes, forward slashes and names beyond ASCII: the
// UTF-8 texts reach the system as UTF-16 and come back the same.
TEST_F(WriteTest, DriveLettersSeparatorsAndNamesBeyondAscii) {
  // The literal is split after \xbc because a hex escape takes every hex digit that follows, and
  // the "f" of "fung" is one.
  const std::string name = "Pr\xc3\xbc" "fung \xe7\x9b\xa3\xe6\x9f\xbb \xf0\x9f\x93\x81";  // "Prüfung 監査 📁"
  const std::string target = root_.string() + "\\" + name + "/2025\\out";
  // Makes sure the scratch path really starts with a drive letter, or the case would not test one.
  ASSERT_EQ(target[1], ':');
  ASSERT_TRUE(publish(target).ok());
  // A u8string tells fs::path that the bytes are UTF-8; a plain string would be read in the
  // system's narrow code page.
  const fs::path published = root_ / fs::path(std::u8string(name.begin(), name.end())) / "2025" / "out";
  expectPublished(published);
  auto again = publish(target);
  ASSERT_FALSE(again.ok());
  EXPECT_EQ(again.error(), "output path exists: " + target + "; choose a new --out directory");
  auto read = base::os::ReadFile(target + "\\report.html");
  ASSERT_TRUE(read.ok()) << read.error();
  EXPECT_TRUE(*read == testing::GenerateInMemory(smallReport())["report.html"]);
}

#endif

// On Windows a failure's reason is the system's own text, in the language of
// the system; the POSIX reasons are fixed.
void expectFailure(const base::Status& st, const std::string& prefix, const std::string& posixReason) {
  // ASSERT leaves only this helper, so the calling test goes on with its next case.
  ASSERT_FALSE(st.ok()) << prefix;
  if (kWindows) {
    EXPECT_EQ(st.error().rfind(prefix + ": ", 0), 0u) << st.error();
  } else {
    EXPECT_EQ(st.error(), prefix + ": " + posixReason);
  }
}

TEST_F(WriteTest, RefusesEveryExistingTargetAndLeavesItAlone) {
  fs::create_directory(root_ / "full");
  std::ofstream(root_ / "full/keep.txt") << "keep";
  fs::create_directory(root_ / "empty");
  std::ofstream(root_ / "file") << "file";
  std::vector<std::string> names = {"full", "empty", "file"};
  // A trailing slash changes what a POSIX lookup sees: "link/" is followed to its directory,
  // "dangling/" reads as missing and "file/" fails as not a directory. The answer must be the same
  // refusal with and without it.
  std::vector<std::string> suffixes = {"", "/"};
  if (kWindows) {
    suffixes.emplace_back("\\");
  } else {
    // Symbolic links need a privilege on Windows, and wine makes none.
    fs::create_directory_symlink(root_ / "full", root_ / "link");
    fs::create_symlink(root_ / "nowhere", root_ / "dangling");
    names.insert(names.end(), {"link", "dangling"});
  }
  for (const std::string& name : names) {
    for (const std::string& suffix : suffixes) {
      const std::string target = at(name) + suffix;
      auto st = publish(target);
      ASSERT_FALSE(st.ok()) << target;
      // The target is repeated with its separator, just as the user typed it.
      EXPECT_EQ(st.error(), "output path exists: " + target + "; choose a new --out directory");
    }
  }
  EXPECT_EQ(testing::ReadFileBytes(root_ / "full/keep.txt"), "keep");
  EXPECT_TRUE(fs::is_empty(root_ / "empty"));
  EXPECT_EQ(testing::ReadFileBytes(root_ / "file"), "file");
  if (!kWindows) {
    // The links themselves must be unchanged, and nothing may have been created through the
    // dangling one.
    EXPECT_EQ(fs::read_symlink(root_ / "link"), root_ / "full");
    EXPECT_EQ(fs::read_symlink(root_ / "dangling"), root_ / "nowhere");
    EXPECT_FALSE(fs::exists(root_ / "nowhere"));
  }
  EXPECT_TRUE(stagingLeft(root_).empty());
}

// Below a file the target reads as missing on Windows, and its parent cannot
// be made; on POSIX the status query itself fails.
TEST_F(WriteTest, SystemErrorsPassThrough) {
  std::ofstream(root_ / "file") << "file";
  struct Case {
    std::string target;
    std::string message;
  };
#ifdef _WIN32
  // The reason is fetched from the running system, so the whole message can be compared in
  // whatever language it speaks.
  const std::vector<Case> cases = {
      {at("file\\out"), "mkdir " + at("file") + ": " + reason(ERROR_DIRECTORY)},
      {at("file/sub/out"), "mkdir " + at("file") + ": " + reason(ERROR_DIRECTORY)},
  };
#else
  // A dangling link above the target reads as missing, but cannot be made.
  fs::create_symlink(root_ / "nowhere", root_ / "dangling");
  const std::vector<Case> cases = {
      {at("file/out"), "lstat " + at("file/out") + ": not a directory"},
      {at("file/sub/out"), "lstat " + at("file/sub/out") + ": not a directory"},
      {at("dangling/out"), "mkdir " + at("dangling") + ": file exists"},
  };
#endif
  for (const Case& c : cases) {
    auto st = publish(c.target);
    ASSERT_FALSE(st.ok()) << c.target;
    EXPECT_EQ(st.error(), c.message);
  }
  EXPECT_EQ(testing::ReadFileBytes(root_ / "file"), "file");
  // Making the parent must not have gone through the dangling link.
  EXPECT_FALSE(fs::exists(root_ / "nowhere"));
}

// The guard against a target that appears after the last check: the rename
// itself refuses to replace anything, an empty directory included.
TEST_F(WriteTest, RenameNeverReplaces) {
  // The empty directory is the telling case: a plain POSIX rename would replace it with the staged
  // directory without an error.
  fs::create_directory(root_ / "staged");
  std::ofstream(root_ / "staged/report.html") << "new";
  fs::create_directory(root_ / "empty");
  std::ofstream(root_ / "file") << "old";
  for (const char* name : {"empty", "file"}) {
    expectFailure(base::os::RenameNoReplace(at("staged"), at(name)), "rename " + at("staged") + " " + at(name),
                  "file exists");
  }
  EXPECT_TRUE(fs::is_empty(root_ / "empty"));
  EXPECT_EQ(testing::ReadFileBytes(root_ / "file"), "old");
  EXPECT_EQ(testing::ReadFileBytes(root_ / "staged/report.html"), "new");
  // The same source moves at once to a free name, which shows that the refusals above were due to
  // the targets.
  ASSERT_TRUE(base::os::RenameNoReplace(at("staged"), at("fresh")).ok());
  EXPECT_EQ(testing::ReadFileBytes(root_ / "fresh/report.html"), "new");
}

// Covers a file, a directory and, on POSIX, links. A plain create would truncate the victim
// through the first link and make "absent" through the second; a new file must refuse both.
TEST_F(WriteTest, NewFileNeverWritesThroughAnExistingName) {
  std::ofstream(root_ / "victim") << "victim";
  fs::create_directory(root_ / "folder");
  std::vector<std::string> names = {"victim", "folder"};
  if (!kWindows) {
    fs::create_symlink(root_ / "victim", root_ / "link");
    fs::create_symlink(root_ / "absent", root_ / "dangling");
    names.insert(names.end(), {"link", "dangling"});
  }
  for (const std::string& name : names) {
    // Nothing has to be opened or written here, since Create alone must refuse the name.
    expectFailure(base::os::NewFile().Create(at(name), 0600), "open " + at(name), "file exists");
  }
  EXPECT_EQ(testing::ReadFileBytes(root_ / "victim"), "victim");
  EXPECT_TRUE(fs::is_empty(root_ / "folder"));
  EXPECT_FALSE(fs::exists(root_ / "absent"));
}

TEST_F(WriteTest, UniqueDirectoriesAreNewAndNamedByPrefix) {
  const std::string separator = kWindows ? "\\" : "/";
  auto a = base::os::MakeUniqueDir(root_.string(), ".tallowmere-", 0700);
  // The parent is given once without and once with a trailing separator; both must give a
  // directory directly below root_.
  auto b = base::os::MakeUniqueDir(root_.string() + separator, ".tallowmere-", 0700);
  ASSERT_TRUE(a.ok() && b.ok());
  EXPECT_NE(*a, *b);
  for (const std::string& dir : {*a, *b}) {
    const std::string name = fs::path(dir).filename().string();
    ASSERT_EQ(name.rfind(".tallowmere-", 0), 0U) << name;
    // The prefix ".tallowmere-" is 12 characters long, so the rest should be the number alone.
    const std::string digits = name.substr(12);
    EXPECT_FALSE(digits.empty());
    EXPECT_EQ(digits.find_first_not_of("0123456789"), std::string::npos) << name;
    // The bound is 2^32 - 1, so the number fits in 32 unsigned bits.
    EXPECT_LE(std::stoull(digits), 4294967295ULL);
    EXPECT_EQ(fs::path(dir).parent_path(), root_);
#ifdef _WIN32
    if (!underWine()) {
      EXPECT_EQ(ownerOnlyProblem(dir), "") << dir;
    }
#endif
  }
  auto missing = base::os::MakeUniqueDir(at("absent"), ".tallowmere-", 0700);
  ASSERT_FALSE(missing.ok());
  // The number in the attempted name is not known beforehand, so the text before it and the reason
  // after it are checked separately.
  EXPECT_EQ(missing.error().rfind("mkdir " + at("absent") + separator + ".tallowmere-", 0), 0U) << missing.error();
#ifdef _WIN32
  EXPECT_NE(missing.error().find(": " + reason(ERROR_PATH_NOT_FOUND)), std::string::npos) << missing.error();
#else
  EXPECT_NE(missing.error().find(": no such file or directory"), std::string::npos);
#endif
}

// The paths need not exist. Each ".." cancels the name before it: in "a/b/../../../out" two cancel
// b and a, and the third stays, giving "..". Above the root there is nothing, so "/../out" gives
// "/". A backslash is an ordinary character here, which makes "C:\x\out" a single name with parent
// ".".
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

// Slashes come back as backslashes. "C:out" is relative to the current directory of drive C, so
// its parent is "C:." and not the root "C:\". A share such as "\\host\share\" counts as a root and
// keeps its final separator, while a folder below it has none.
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

// Trimming stops at a root: "///" keeps one slash, and "C:\" keeps its backslash, because "C:"
// alone would mean the drive's current directory. With POSIX syntax a final backslash is part of
// the name and stays.
TEST(TrimTrailingSeparators, KeepsRoots) {
  EXPECT_EQ(TrimTrailingSeparators("out//", PathSyntax::Posix), "out");
  EXPECT_EQ(TrimTrailingSeparators("///", PathSyntax::Posix), "/");
  EXPECT_EQ(TrimTrailingSeparators("out\\/", PathSyntax::Windows), "out");
  EXPECT_EQ(TrimTrailingSeparators("C:\\\\", PathSyntax::Windows), "C:\\");
  EXPECT_EQ(TrimTrailingSeparators("out\\", PathSyntax::Posix), "out\\");
}

}  // namespace
}  // namespace tallowmere::render
