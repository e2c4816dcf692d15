// The real program with standard error on a terminal (a pseudo-terminal
// here): it shows which stage runs on one line rewritten in place, and
// clears that line before anything else reaches the terminal, whether the
// run succeeds, fails or is interrupted; standard output is the same as
// anywhere. With standard error on a pipe, a successful run writes nothing
// there at all.
#include <gtest/gtest.h>

#ifndef _WIN32
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <vector>

#include "cli/run_fixture.h"
#include "support/spawn.h"

namespace tallowmere::testing {
namespace {

std::string source(const std::string& relative) { return std::string(TM_SOURCE_DIR) + "/" + relative; }

struct Ran {
  int status = -1;  // as waitpid gives it
  std::string out;
  std::string err;
};

// Runs the program, standard output on a pipe and standard error on a pipe
// or on a terminal 80 columns wide that passes bytes as they are. Once the
// error stream holds `sign`, `signal` is sent (0: none).
Ran runProgram(const std::vector<std::string>& args, bool terminal, const std::string& sign = "", int signal = 0) {
  Ran ran;
  int outPipe[2];
  int errPipe[2] = {-1, -1};
  if (::pipe2(outPipe, O_CLOEXEC) != 0) ADD_FAILURE() << "pipe";
  int errRead = -1;
  int errWrite = -1;
  if (terminal) {
    errRead = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (errRead < 0 || ::grantpt(errRead) != 0 || ::unlockpt(errRead) != 0) {
      ADD_FAILURE() << "no pseudo-terminal";
      return ran;
    }
    errWrite = ::open(::ptsname(errRead), O_RDWR | O_NOCTTY | O_CLOEXEC);
    struct termios mode {};
    ::tcgetattr(errWrite, &mode);
    ::cfmakeraw(&mode);
    ::tcsetattr(errWrite, TCSANOW, &mode);
    struct winsize size {};
    size.ws_row = 24;
    size.ws_col = 80;
    ::ioctl(errRead, TIOCSWINSZ, &size);
  } else {
    if (::pipe2(errPipe, O_CLOEXEC) != 0) ADD_FAILURE() << "pipe";
    errRead = errPipe[0];
    errWrite = errPipe[1];
  }

  const pid_t pid = SpawnProgram(args, Sink::Descriptor(outPipe[1]), Sink::Descriptor(errWrite));
  ::close(outPipe[1]);
  ::close(errWrite);
  if (pid < 0) {
    ADD_FAILURE() << "cannot start " << TM_BINARY;
    ::close(outPipe[0]);
    ::close(errRead);
    return ran;
  }

  // Both streams read until they end: a terminal's reader gets EIO once
  // the program, its only writer, has closed it.
  struct pollfd fds[2] = {{outPipe[0], POLLIN, 0}, {errRead, POLLIN, 0}};
  std::string* into[2] = {&ran.out, &ran.err};
  bool sent = signal == 0;
  int open = 2;
  while (open > 0) {
    if (::poll(fds, 2, -1) < 0) {
      if (errno == EINTR) continue;
      break;
    }
    for (int i = 0; i < 2; ++i) {
      if (fds[i].fd < 0 || fds[i].revents == 0) continue;
      char buffer[4096];
      const ssize_t n = ::read(fds[i].fd, buffer, sizeof buffer);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) {
        ::close(fds[i].fd);
        fds[i].fd = -1;
        --open;
        continue;
      }
      into[i]->append(buffer, static_cast<std::size_t>(n));
    }
    if (!sent && ran.err.find(sign) != std::string::npos) {
      ::kill(pid, signal);
      sent = true;
    }
  }
  ran.status = WaitForProgram(pid);
  return ran;
}

bool exitedWith(int status, int code) { return WIFEXITED(status) && WEXITSTATUS(status) == code; }

// What the terminal got up to the run's own lines, `tail`: at least one
// drawn line, each shorter than the terminal, each naming what runs, and
// the last blanked before the tail.
void expectLinesClearedBefore(const std::string& err, const std::string& tail) {
  ASSERT_GE(err.size(), tail.size());
  ASSERT_EQ(err.substr(err.size() - tail.size()), tail) << ::testing::PrintToString(err);
  const std::string drawn = err.substr(0, err.size() - tail.size());
  EXPECT_EQ(drawn.find('\n'), std::string::npos) << ::testing::PrintToString(drawn);
  // "\r" before each line; the clearing blanks and returns with a last "\r".
  ASSERT_TRUE(drawn.size() >= 2 && drawn.front() == '\r' && drawn.back() == '\r') << ::testing::PrintToString(drawn);
  std::vector<std::string> lines;
  for (std::size_t at = 1; at < drawn.size();) {
    const std::size_t end = drawn.find('\r', at);
    lines.push_back(drawn.substr(at, end - at));
    at = end + 1;
  }
  ASSERT_GE(lines.size(), 2U) << ::testing::PrintToString(drawn);
  const std::string blanks = lines.back();
  lines.pop_back();
  for (const std::string& line : lines) {
    EXPECT_LT(line.size(), 80U) << line;
    const std::string text = line.substr(0, line.find_last_not_of(' ') + 1);
    const bool named =
        text.starts_with("reading the ") || text.starts_with("analysing") || text.starts_with("writing the files");
    EXPECT_TRUE(named) << ::testing::PrintToString(line);
  }
  EXPECT_EQ(blanks.find_first_not_of(' '), std::string::npos) << ::testing::PrintToString(blanks);
  const std::string& last = lines.back();
  EXPECT_GE(blanks.size(), last.find_last_not_of(' ') + 1) << "the last line is not wholly cleared";
}

TEST(TerminalTest, TheProgressLineIsDrawnAndClearedBeforeTheRunsOwnLines) {
  TempDir dir;
  // Long enough that the line is drawn more than once and an interrupt meets
  // it under way. The line is read from the stages every 150 ms, so a run
  // must last several of those on a fast machine: 150,000 events came to
  // about 0.3 s here once the extract was read on two threads, and now and
  // then ended before the interrupt reached it.
  const std::string extract = dir.Write("extract.csv", LargeExtract(400000));
  const std::string config = dir.Write("tallowmere.yaml", kValidConfig);
  const std::string out = (dir.path() / "out").string();
  const std::vector<std::string> args = {"report", "--extract", extract, "--config", config, "--out", out};

  // Succeeded: standard output as on a pipe, nothing after the clearing.
  const Ran piped = runProgram(args, false);
  ASSERT_TRUE(exitedWith(piped.status, 0)) << piped.err;
  fs::remove_all(out);
  const Ran succeeded = runProgram(args, true);
  ASSERT_TRUE(exitedWith(succeeded.status, 0)) << ::testing::PrintToString(succeeded.err);
  EXPECT_EQ(succeeded.out, piped.out);
  expectLinesClearedBefore(succeeded.err, "");

  // Failed (the output path now exists): the error line after the clearing.
  const Ran pipedFailure = runProgram(args, false);
  ASSERT_TRUE(exitedWith(pipedFailure.status, 2));
  ASSERT_NE(pipedFailure.err, "");
  const Ran failed = runProgram(args, true);
  EXPECT_TRUE(exitedWith(failed.status, 2));
  EXPECT_EQ(failed.out, "");
  expectLinesClearedBefore(failed.err, pipedFailure.err);

  // Interrupted while the line shows: the interrupt's line after the
  // clearing, and no output directory. Sent at the first line drawn, whatever
  // stage it names: the extract of this run is read in less than one period
  // of the line, so that the first line may already be the analysis.
  const std::string elsewhere = (dir.path() / "interrupted").string();
  const Ran interrupted = runProgram({"report", "--extract", extract, "--config", config, "--out", elsewhere}, true,
                                     "\r", SIGINT);
  EXPECT_TRUE(WIFSIGNALED(interrupted.status) && WTERMSIG(interrupted.status) == SIGINT) << interrupted.status;
  expectLinesClearedBefore(interrupted.err, "error: interrupted\n");
  EXPECT_FALSE(fs::exists(elsewhere));
}

TEST(TerminalTest, NothingReachesAPipeOnSuccess) {
  TempDir dir;
  const std::string out = (dir.path() / "out").string();
  const Ran ran = runProgram({"report", "--extract", source("examples/extract.csv"), "--config",
                              source("examples/tallowmere.yaml"), "--out", out},
                             false);
  EXPECT_TRUE(exitedWith(ran.status, 0)) << ran.err;
  EXPECT_EQ(ran.err, "");
  EXPECT_NE(ran.out.find("Evidence written to " + out + "\n"), std::string::npos) << ran.out;
}

}  // namespace
}  // namespace tallowmere::testing

#else

TEST(TerminalTest, TheProgressLineIsDrawnAndClearedBeforeTheRunsOwnLines) {
  GTEST_SKIP() << "needs a POSIX pseudo-terminal; wine gives a child no Windows console to draw on";
}

TEST(TerminalTest, NothingReachesAPipeOnSuccess) {
  GTEST_SKIP() << "runs the program with the POSIX spawn and pipe calls of the terminal test";
}

#endif
