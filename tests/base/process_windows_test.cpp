// The child-process module on Windows: arguments quoted so that the child's
// runtime reads them back exactly, the environment block passed as given,
// both output streams drained, and a PATH search that takes absolute entries
// and .exe or .com programs only.
#include <gtest/gtest.h>

#ifdef _WIN32
#include <stdlib.h>

#include <algorithm>
#include <filesystem>

#include "base/os/process.h"
#include "support/files.h"
#include "support/temp_dir.h"

namespace tallowmere::base::os {
namespace {

namespace fs = std::filesystem;

const std::string kPrintArgs = TM_PRINT_ARGS;

class ProcessWindowsTest : public ::testing::Test {
 protected:
  // A copy of the printing child at dir_/rel.
  std::string program(const std::string& rel) {
    const fs::path p = dir_ / rel;
    fs::create_directories(p.parent_path());
    fs::copy_file(kPrintArgs, p);
    return p.string();
  }
  void file(const std::string& rel) { tallowmere::testing::WriteFileBytes(dir_ / rel, "@echo decoy\r\n"); }

  const tallowmere::testing::TempDir scratch_;  // the test's files, removed with the fixture
  const fs::path dir_ = scratch_.path();
};

TEST_F(ProcessWindowsTest, ArgumentsAndEnvironmentArePassedExactly) {
  const std::vector<std::string> args = {"a b", "", "q\"uote\\", "tail\\", "two\\\\\"", "é\nx", "C:\\dir with space\\",
                                         "%PATH%", "^&|<>"};
  const ProcessResult r = RunProcess({kPrintArgs, args, {"ONE=1", "EMPTY=", "EQ=a=b", "zed=last", "Alpha=first"}});
  ASSERT_TRUE(r.Succeeded()) << FailureText(r);
  // Windows keeps the block sorted by name without regard to case. (Wine
  // adds its own WINE... and System... variables after what it was given.)
  const std::string want =
      "[a b][][q\"uote\\][tail\\][two\\\\\"][é\nx][C:\\dir with space\\][%PATH%][^&|<>]\n"
      "Alpha=first\nEMPTY=\nEQ=a=b\nONE=1\nzed=last\n";
  EXPECT_EQ(r.output.substr(0, want.size()), want);
}

TEST_F(ProcessWindowsTest, NamesDifferingInCaseAreOneVariableAndTheLastWins) {
  const ProcessResult r = RunProcess({kPrintArgs, {}, {"Path=C:\\one", "PATH=C:\\two", "x=1"}});
  ASSERT_TRUE(r.Succeeded()) << FailureText(r);
  const std::string want = "\nPATH=C:\\two\nx=1\n";
  EXPECT_EQ(r.output.substr(0, want.size()), want);
  EXPECT_TRUE(SameEnvName("GIT_DIR", "git_dir"));
  EXPECT_FALSE(SameEnvName("GIT_DIR", "GIT_DIRS"));
  EXPECT_EQ(EnvName("=C:=C:\\work"), "=C:");
  EXPECT_EQ(EnvName("GIT_DIR=C:\\x=y"), "GIT_DIR");
}

TEST_F(ProcessWindowsTest, LargeOutputOnBothStreamsDoesNotBlock) {
  const ProcessResult r = RunProcess({kPrintArgs, {"--flood"}, {}});
  ASSERT_TRUE(r.Succeeded()) << FailureText(r);
  EXPECT_EQ(r.output.size(), 5000000u);
  EXPECT_EQ(std::count(r.output.begin(), r.output.end(), 'x'), 5000000);
  EXPECT_LE(r.errorOutput.size(), 64u * 1024);
}

TEST_F(ProcessWindowsTest, ExitStatusAndStartFailureAreToldApart) {
  const ProcessResult exited = RunProcess({kPrintArgs, {"--exit", "3"}, {}});
  EXPECT_TRUE(exited.started);
  EXPECT_FALSE(exited.Succeeded());
  EXPECT_EQ(exited.exitCode, 3);
  EXPECT_EQ(exited.errorOutput, "err\n");
  EXPECT_EQ(FailureText(exited), "exit status 3");

  const ProcessResult missing = RunProcess({"tm-no-such-program", {}, {"PATH=" + dir_.string()}});
  EXPECT_FALSE(missing.started);
  EXPECT_EQ(FailureText(missing), "exec: \"tm-no-such-program\": executable file not found in %PATH%");

  // Found, but no program: a file with the .exe extension that is not one.
  file("broken.exe");
  const ProcessResult unstartable = RunProcess({(dir_ / "broken.exe").string(), {}, {}});
  EXPECT_FALSE(unstartable.started);
  EXPECT_EQ(FailureText(unstartable).rfind("fork/exec " + (dir_ / "broken.exe").string() + ": ", 0), 0u)
      << FailureText(unstartable);
}

TEST_F(ProcessWindowsTest, PathSearchTakesAbsoluteEntriesAndProgramsOnly) {
  program("cwd/tmtool.exe");
  program("cwd/sub/tmtool.exe");
  file("scripts/tmtool.bat");
  file("scripts/tmtool.cmd");
  fs::create_directories(dir_ / "folder" / "tmtool.exe");  // a directory is no program
  const std::string real = program("bin/tmtool.exe");
  const fs::path old = fs::current_path();
  fs::current_path(dir_ / "cwd");

  std::string error;
  const std::string drive = dir_.string().substr(0, 2);  // "C:"
  for (const std::string& path : std::vector<std::string>{"", ";", ".", "sub", ".;sub;;", "\\" + dir_.string().substr(3) + "\\cwd",
                                                          drive + "sub", (dir_ / "scripts").string(),
                                                          (dir_ / "folder").string()}) {
    EXPECT_EQ(LookPath("tmtool", {"PATH=" + path, "PATHEXT=.BAT;.CMD;.EXE;.COM"}, error), "") << "PATH=" << path;
    EXPECT_EQ(error, "exec: \"tmtool\": executable file not found in %PATH%");
  }

  const std::string search =
      ".;sub;" + (dir_ / "scripts").string() + ";\"" + (dir_ / "folder").string() + "\";" + (dir_ / "bin").string();
  // (Found with the extension as PATHEXT spells it; Windows names ignore case.)
  const std::string found = LookPath("tmtool", {"Path=" + search, "PATHEXT=.BAT;.CMD;.EXE"}, error);
  EXPECT_TRUE(!found.empty() && fs::equivalent(found, real)) << found << " " << error;
  // A name given with its extension is taken as it is; a script never.
  const std::string named = LookPath("tmtool.exe", {"PATH=" + search}, error);
  EXPECT_TRUE(!named.empty() && fs::equivalent(named, real)) << named << " " << error;
  EXPECT_EQ(LookPath("tmtool.bat", {"PATH=" + search}, error), "");
  const ProcessResult r = RunProcess({"tmtool", {"found"}, {"PATH=" + search}});
  fs::current_path(old);
  ASSERT_TRUE(r.Succeeded()) << FailureText(r);
  EXPECT_EQ(r.output.substr(0, 8), "[found]\n");
}

TEST_F(ProcessWindowsTest, EnvironmentListsTheProcesssVariables) {
  ::_putenv_s("TM_PROCESS_TEST", "x=y");
  const std::vector<std::string> env = Environ();
  EXPECT_NE(std::find(env.begin(), env.end(), "TM_PROCESS_TEST=x=y"), env.end());
  ::_putenv_s("TM_PROCESS_TEST", "");
}

}  // namespace
}  // namespace tallowmere::base::os
#endif
