// The extended-length form the Windows file layer hands to the system: the
// same file the system would have read from the typed path, on every
// platform (the rules are pure text).
#include "base/os/windows/long_path.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tallowmere::base::os::windows {
namespace {

// Current directory C:\work\audit; drive D remembers D:\data\2026, drive E
// nothing.
std::string driveDir(char drive) { return drive == 'D' ? "D:\\data\\2026" : ""; }
const PathBase kBase{"C:\\work\\audit", driveDir};

TEST(LongPath, TypedFormsBecomeTheFileTheSystemWouldOpen) {
  const struct {
    std::string typed, want;
  } cases[] = {
      // Drive-absolute, either separator, repeated and trailing ones.
      {"C:\\work\\out", R"(\\?\C:\work\out)"},
      {"c:/work//out/", R"(\\?\C:\work\out)"},
      {"C:\\", R"(\\?\C:\)"},
      {"C:/", R"(\\?\C:\)"},
      // Relative to the current directory.
      {"out", R"(\\?\C:\work\audit\out)"},
      {"examples/clean/extract.csv", R"(\\?\C:\work\audit\examples\clean\extract.csv)"},
      {".", R"(\\?\C:\work\audit)"},
      {".\\out\\.\\x\\", R"(\\?\C:\work\audit\out\x)"},
      // ".." takes the element before it, never the drive or the share.
      {"..\\other", R"(\\?\C:\work\other)"},
      {"a/../../b", R"(\\?\C:\work\b)"},
      {"..\\..\\..\\..", R"(\\?\C:\)"},
      {"C:\\a\\..\\..\\b", R"(\\?\C:\b)"},
      // Rooted on the current drive.
      {"\\reports\\q4", R"(\\?\C:\reports\q4)"},
      {"/", R"(\\?\C:\)"},
      // Drive-relative: the current directory of that drive.
      {"C:sub", R"(\\?\C:\work\audit\sub)"},
      {"c:", R"(\\?\C:\work\audit)"},
      {"D:extract.csv", R"(\\?\D:\data\2026\extract.csv)"},
      {"D:..\\x", R"(\\?\D:\data\x)"},
      {"E:extract.csv", R"(\\?\E:\extract.csv)"},
      // Network shares.
      {"\\\\server\\share\\audit\\out", R"(\\?\UNC\server\share\audit\out)"},
      {"//server/share/audit/", R"(\\?\UNC\server\share\audit)"},
      {"\\\\server\\share", R"(\\?\UNC\server\share\)"},
      {"\\\\server\\share\\..\\..\\x", R"(\\?\UNC\server\share\x)"},
      // Names that look odd but are read as typed.
      {"a b\\.hidden", R"(\\?\C:\work\audit\a b\.hidden)"},
      {"caf\xc3\xa9\\nul-report.csv", "\\\\?\\C:\\work\\audit\\caf\xc3\xa9\\nul-report.csv"},
      {"COM10", R"(\\?\C:\work\audit\COM10)"},
      // Left to the system: nothing to convert, already a device or
      // extended-length form, names it trims or reads as a device, a share
      // without its name.
      {"", ""},
      {R"(\\?\C:\x\..\y)", R"(\\?\C:\x\..\y)"},
      {R"(\\.\pipe\name)", R"(\\.\pipe\name)"},
      {R"(\??\C:\x)", R"(\??\C:\x)"},
      {"out.", "out."},
      {"...", "..."},
      {"dir \\file", "dir \\file"},
      {"C:\\work\\NUL", "C:\\work\\NUL"},
      {"con.txt", "con.txt"},
      {"lpt1", "lpt1"},
      {"\\\\server", "\\\\server"},
      {"\\\\server\\", "\\\\server\\"},
  };
  for (const auto& c : cases) EXPECT_EQ(LongPath(c.typed, kBase), c.want) << c.typed;
}

TEST(LongPath, ResolvesAgainstAnyCurrentDirectory) {
  const struct {
    std::string current, typed, want;
  } cases[] = {
      // A current directory on a share: "\x" is the share's root.
      {"\\\\srv\\audit\\2026", "out", R"(\\?\UNC\srv\audit\2026\out)"},
      {"\\\\srv\\audit\\2026", "\\out", R"(\\?\UNC\srv\audit\out)"},
      {"\\\\srv\\audit\\2026", "..\\..\\..", R"(\\?\UNC\srv\audit\)"},
      // The system reports a long current directory in extended form.
      {R"(\\?\C:\deep\dir)", "out", R"(\\?\C:\deep\dir\out)"},
      {R"(\\?\UNC\srv\audit)", "out", R"(\\?\UNC\srv\audit\out)"},
      // A drive-relative path on the current drive takes the current
      // directory, not the remembered one.
      {"D:\\elsewhere", "D:x", R"(\\?\D:\elsewhere\x)"},
      // Without a usable current directory only absolute paths convert.
      {"", "out", "out"},
      {"", "C:\\out", R"(\\?\C:\out)"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(LongPath(c.typed, PathBase{c.current, driveDir}), c.want) << c.current << " + " << c.typed;
  }
}

TEST(LongPath, ALongPathKeepsEveryElement) {
  std::string typed = "C:";
  std::string want = R"(\\?\C:)";
  for (int i = 0; i < 40; ++i) {
    typed += "/element-" + std::to_string(i);
    want += "\\element-" + std::to_string(i);
  }
  ASSERT_GT(typed.size(), 400u);
  EXPECT_EQ(LongPath(typed, kBase), want);
}

TEST(LongPath, ChildProgramsGetThePlainAbsoluteForm) {
  EXPECT_EQ(WithoutLongPrefix(LongPath("repo", kBase)), R"(C:\work\audit\repo)");
  EXPECT_EQ(WithoutLongPrefix(LongPath("C:\\", kBase)), R"(C:\)");
  EXPECT_EQ(WithoutLongPrefix(LongPath("//srv/share/repo", kBase)), R"(\\srv\share\repo)");
  EXPECT_EQ(WithoutLongPrefix("out."), "out.");
}

}  // namespace
}  // namespace tallowmere::base::os::windows
