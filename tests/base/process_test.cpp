// The child-process module: arguments and environment passed exactly, both
// output streams drained, exit statuses told apart from start failures, and a
// PATH search that never takes a program from the working directory.
#include "base/os/process.h"

#include <gtest/gtest.h>

// The children here are POSIX shell scripts and tools; the Windows side has
// its own cases in process_windows_test.cpp.
#ifndef _WIN32
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

namespace tallowmere::base::os {
namespace {

namespace fs = std::filesystem;

class ProcessTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string templ = (fs::temp_directory_path() / "tm-proc-XXXXXX").string();
    ASSERT_NE(::mkdtemp(templ.data()), nullptr);
    dir_ = templ;
  }
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }
  // An executable shell script at dir_/rel.
  std::string script(const std::string& rel, const std::string& body, unsigned mode = 0755) {
    const fs::path p = dir_ / rel;
    fs::create_directories(p.parent_path());
    std::ofstream(p) << "#!/bin/sh\n" << body;
    ::chmod(p.c_str(), mode);
    return p.string();
  }
  std::vector<std::string> pathEnv(const std::string& path) { return {"PATH=" + path}; }

  fs::path dir_;
};

const std::string kSystemPath = "/usr/local/bin:/usr/bin:/bin";

TEST_F(ProcessTest, ArgumentsAndEnvironmentArePassedExactly) {
  const ProcessResult r =
      RunProcess({"sh",
                  {"-c", "printf '[%s]' \"$0\" \"$@\"; echo; tr '\\0' '\\n' < /proc/$$/environ | sort", "zero", "a b",
                   "", "q\"uote\\", "é\nx"},
                  {"PATH=" + kSystemPath, "ONE=1", "EMPTY=", "EQ=a=b"}});
  ASSERT_TRUE(r.Succeeded()) << FailureText(r);
  EXPECT_EQ(r.output, "[zero][a b][][q\"uote\\][é\nx]\nEMPTY=\nEQ=a=b\nONE=1\nPATH=" + kSystemPath + "\n");
}

TEST_F(ProcessTest, StandardInputIsEmpty) {
  const ProcessResult r = RunProcess({"cat", {}, pathEnv(kSystemPath)});
  ASSERT_TRUE(r.Succeeded()) << FailureText(r);
  EXPECT_EQ(r.output, "");
}

TEST_F(ProcessTest, LargeOutputOnBothStreamsDoesNotBlock) {
  // Several MiB on standard error before and between standard output: a
  // reader that waited on one pipe only would deadlock here.
  const ProcessResult r = RunProcess(
      {"sh",
       {"-c", "head -c 3000000 /dev/zero >&2; head -c 5000000 /dev/zero | tr '\\0' x; head -c 3000000 /dev/zero >&2"},
       pathEnv(kSystemPath)});
  ASSERT_TRUE(r.Succeeded()) << FailureText(r);
  EXPECT_EQ(r.output.size(), 5000000u);
  EXPECT_EQ(std::count(r.output.begin(), r.output.end(), 'x'), 5000000);
  EXPECT_LE(r.errorOutput.size(), 64u * 1024);  // kept as a bounded tail only
}

TEST_F(ProcessTest, ExitStatusSignalAndStartFailureAreToldApart) {
  const ProcessResult exited = RunProcess({"sh", {"-c", "echo out; echo err >&2; exit 3"}, pathEnv(kSystemPath)});
  EXPECT_TRUE(exited.started);
  EXPECT_FALSE(exited.Succeeded());
  EXPECT_EQ(exited.exitCode, 3);
  EXPECT_EQ(exited.output, "out\n");
  EXPECT_EQ(exited.errorOutput, "err\n");
  EXPECT_EQ(FailureText(exited), "exit status 3");

  const ProcessResult killed = RunProcess({"sh", {"-c", "kill -KILL $$"}, pathEnv(kSystemPath)});
  EXPECT_TRUE(killed.started);
  EXPECT_FALSE(killed.Succeeded());
  EXPECT_EQ(killed.signal, 9);
  EXPECT_EQ(FailureText(killed), "signal: killed");

  const ProcessResult missing = RunProcess({"tm-no-such-program", {}, pathEnv(kSystemPath)});
  EXPECT_FALSE(missing.started);
  EXPECT_EQ(FailureText(missing), "exec: \"tm-no-such-program\": executable file not found in $PATH");

  // Found but not runnable: a script whose interpreter does not exist.
  const std::string broken = dir_.string() + "/broken";
  std::ofstream(broken) << "#!/nonexistent/interpreter\n";
  ::chmod(broken.c_str(), 0755);
  const ProcessResult unstartable = RunProcess({broken, {}, pathEnv(kSystemPath)});
  EXPECT_FALSE(unstartable.started);
  EXPECT_EQ(FailureText(unstartable), "fork/exec " + broken + ": no such file or directory");

  const ProcessResult ok = RunProcess({"true", {}, pathEnv(kSystemPath)});
  EXPECT_TRUE(ok.Succeeded());
  EXPECT_EQ(FailureText(ok), "");
}

TEST_F(ProcessTest, PathSearchTakesAbsoluteEntriesOnly) {
  const std::string marker = dir_.string() + "/decoy-ran";
  script("cwd/tmtool", "touch '" + marker + "'\n");
  script("cwd/sub/tmtool", "touch '" + marker + "'\n");
  script("bin/tmtool", "echo real\n");
  script("noexec/tmtool", "echo not executable\n", 0644);
  fs::create_directories(dir_ / "bin2" / "tmtool");  // a directory is no program
  const fs::path old = fs::current_path();
  fs::current_path(dir_ / "cwd");

  std::string error;
  for (const std::string& path : std::vector<std::string>{"", ":", ".", "sub", ":.:sub::", "./:sub/",
                                                          (dir_ / "noexec").string(), (dir_ / "bin2").string()}) {
    EXPECT_EQ(LookPath("tmtool", pathEnv(path), error), "") << "PATH=" << path;
    EXPECT_EQ(error, "exec: \"tmtool\": executable file not found in $PATH");
    const ProcessResult r = RunProcess({"tmtool", {}, pathEnv(path)});
    EXPECT_FALSE(r.started) << "PATH=" << path;
  }
  EXPECT_EQ(LookPath("tmtool", {}, error), "");

  const std::string search = ":.:sub:" + (dir_ / "noexec").string() + ":" + (dir_ / "bin2").string() + ":" +
                             (dir_ / "bin").string() + "/:" + kSystemPath;
  EXPECT_EQ(LookPath("tmtool", pathEnv(search), error), (dir_ / "bin" / "tmtool").string());
  const ProcessResult r = RunProcess({"tmtool", {}, pathEnv(search)});
  EXPECT_TRUE(r.Succeeded()) << FailureText(r);
  EXPECT_EQ(r.output, "real\n");
  fs::current_path(old);
  EXPECT_FALSE(fs::exists(marker));
}

TEST_F(ProcessTest, EnvironmentListAndNames) {
  ::setenv("TM_PROCESS_TEST", "x=y", 1);
  const std::vector<std::string> env = Environ();
  EXPECT_NE(std::find(env.begin(), env.end(), "TM_PROCESS_TEST=x=y"), env.end());
  ::unsetenv("TM_PROCESS_TEST");
  EXPECT_EQ(EnvName("GIT_DIR=/x=y"), "GIT_DIR");
  EXPECT_EQ(EnvName("NOVALUE"), "NOVALUE");
  EXPECT_TRUE(SameEnvName("GIT_DIR", "GIT_DIR"));
  EXPECT_FALSE(SameEnvName("GIT_DIR", "git_dir"));
}

}  // namespace
}  // namespace tallowmere::base::os
#else
TEST(Process, PosixChildren) {
  GTEST_SKIP() << "these children are POSIX shell scripts and tools (sh, cat, kill, /proc); "
                  "see process_windows_test.cpp";
}
#endif
