// The child-process module: arguments and environment passed exactly, both
// output streams drained, exit statuses told apart from start failures, and a
// PATH search that never takes a program from the working directory, and a
// streaming child that cannot deadlock and never outlives its owner.
#include "base/os/process.h"

#include <gtest/gtest.h>

// The children here are POSIX shell scripts and tools; the Windows side has
// its own cases in process_windows_test.cpp.
#ifndef _WIN32
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <signal.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>

#include "support/files.h"
#include "support/temp_dir.h"

namespace tallowmere::base::os {
namespace {

namespace fs = std::filesystem;

class ProcessTest : public ::testing::Test {
 protected:
  // A shell script at dir_/rel, executable unless mode says otherwise.
  std::string script(const std::string& rel, const std::string& body, unsigned mode = 0755) {
    const fs::path p = dir_ / rel;
    tallowmere::testing::WriteScript(p, body, mode);
    return p.string();
  }
  std::vector<std::string> pathEnv(const std::string& path) { return {"PATH=" + path}; }

  const tallowmere::testing::TempDir scratch_;  // the test's files, removed with the fixture
  const fs::path dir_ = scratch_.path();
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
  tallowmere::testing::WriteFileBytes(broken, "#!/nonexistent/interpreter\n");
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

TEST_F(ProcessTest, StreamingChildTakesThousandsOfRequestsBeforeAnyAnswerIsRead) {
  // About 2 MiB of requests are queued before the first answer is read: far
  // more than both pipe buffers hold, so a writer that waited for the pipe
  // while the child waited for us to read would deadlock here.
  ChildProcess child;
  std::string error;
  ASSERT_TRUE(child.Start({"cat", {}, pathEnv(kSystemPath)}, error)) << error;
  std::string expected;
  for (int i = 0; i < 20000; ++i) {
    const std::string request = "request " + std::to_string(i) + " " + std::string(90, 'x') + "\n";
    child.Write(request);
    expected += request;
  }
  std::string got;
  while (got.size() < expected.size() && child.Read(got)) {
  }
  EXPECT_EQ(got, expected);
  child.Write("last\n");
  const ProcessResult r = child.Wait();
  EXPECT_TRUE(r.Succeeded()) << FailureText(r);
  EXPECT_EQ(r.output, "last\n");
}

TEST_F(ProcessTest, StreamingChildThatDiesOrIsDroppedIsReaped) {
  std::string error;
  {
    // It reads one request, answers and dies with requests still queued:
    // the caller sees the end of the output and the exit status, and is not
    // ended by a broken pipe.
    ChildProcess child;
    ASSERT_TRUE(child.Start({"sh", {"-c", "read x; echo \"got $x\"; echo dying >&2; exit 3"}, pathEnv(kSystemPath)},
                            error));
    for (int i = 0; i < 20000; ++i) child.Write("request " + std::string(100, 'y') + "\n");
    std::string got;
    while (child.Read(got)) {
    }
    EXPECT_EQ(got.substr(0, 12), "got request ");
    for (int i = 0; i < 1000; ++i) child.Write("more\n");
    const ProcessResult r = child.Wait();
    EXPECT_EQ(FailureText(r), "exit status 3");
    EXPECT_EQ(r.errorOutput, "dying\n");
  }
  for (const bool killFirst : {false, true}) {
    // Dropped in mid-stream, while it still waits for input: it is ended
    // and reaped, so not even a zombie is left behind.
    pid_t pid = -1;
    {
      ChildProcess child;
      ASSERT_TRUE(child.Start({"sh", {"-c", "echo $$; exec cat"}, pathEnv(kSystemPath)}, error));
      child.Write("pending\n");
      std::string got;
      while (got.find('\n') == std::string::npos && child.Read(got)) {
      }
      pid = static_cast<pid_t>(std::stol(got));
      ASSERT_EQ(::kill(pid, 0), 0);
      if (killFirst) child.Kill();
      if (killFirst) child.Kill();  // a second call does nothing
    }
    EXPECT_EQ(::kill(pid, 0), -1);
    EXPECT_EQ(errno, ESRCH);
  }
  ChildProcess notStarted;
  EXPECT_FALSE(notStarted.Start({"tm-no-such-program", {}, pathEnv(kSystemPath)}, error));
  EXPECT_EQ(error, "exec: \"tm-no-such-program\": executable file not found in $PATH");
}

}  // namespace
}  // namespace tallowmere::base::os
#else
TEST(Process, PosixChildren) {
  GTEST_SKIP() << "these children are POSIX shell scripts and tools (sh, cat, kill, /proc); "
                  "see process_windows_test.cpp";
}
#endif
