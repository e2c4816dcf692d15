#pragma once

#include <memory>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

// Running a child program. Every operating-system call of the program lives in
// base/os, with one implementation per platform written to the same contract
// (posix/process.cpp, windows/process.cpp) and what both share written once
// (common/children.cpp).
namespace tallowmere::base::os {

struct Command {
  // A bare name is looked up in the PATH of `env` (see LookPath); a name
  // holding a directory separator is run as given.
  std::string program;
  // The arguments after the program name.
  std::vector<std::string> args;
  // The child's whole environment, as "NAME=value" entries; nothing of the
  // caller's environment is passed on unless it is listed here.
  std::vector<std::string> env;
};

// How a child ended. Standard input is empty; standard output is collected
// whole; standard error is drained as it comes (so a chatty child cannot
// block) and kept only up to a bounded tail, for diagnosis, never shown.
struct ProcessResult {
  // False when the program could not be found or started; `startError` then
  // says why, as in `exec: "git": executable file not found in $PATH`.
  bool started = false;
  std::string startError;
  // Set once started: the exit code, or on POSIX the number of the signal that
  // ended the child (exitCode is then -1).
  int exitCode = -1;
  int signal = 0;
  std::string output;
  std::string errorOutput;

  bool Succeeded() const { return started && signal == 0 && exitCode == 0; }
};

// Runs the command to its end, as a ChildProcess (so an interrupt ends it,
// and none starts after one). The working directory is the caller's. A stop
// requested through `stop` (from any thread) ends the child at once; the
// result then tells how it ended.
ProcessResult RunProcess(const Command& command, std::stop_token stop = {});

// A child that runs alongside its owner: requests are written to its standard
// input and answers read from its standard output while it runs. It is
// started exactly as RunProcess starts one (program look-up, environment,
// the caller's working directory), except that standard input is a pipe.
// Queued input is sent while the owner waits for output, and standard error
// is drained all along (kept as a bounded tail), so no amount of queued
// requests or of chatter can deadlock the two. The object owns the child:
// whatever state it is in, destroying the object (or Kill) ends the child and
// reaps it, so nothing outlives its owner. One thread uses an object at a time.
//
// From the start until it is reaped the child is registered for the
// interrupt clean-up (interrupt.h), which ends it; once an interrupt has
// arrived no child starts. A child started by a thread that gives way to
// others (LowerThreadPriority) gives way too: on Linux it inherits the
// thread's nice value, on Windows it starts in the below-normal priority
// class.
class ChildProcess {
 public:
  ChildProcess();
  ~ChildProcess();
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  // Starts the command. False, with the reason as in ProcessResult::startError,
  // when it cannot be found or started, or an interrupt has arrived; call once.
  bool Start(const Command& command, std::string& startError);
  // Queues bytes for standard input; never waits for the child.
  void Write(std::string_view bytes);
  // Standard input closes once what is queued has been sent.
  void CloseInput();
  // Appends the standard output that is available to `out`, waiting until
  // there is some; false at the end of the output (the child closed it).
  bool Read(std::string& out);
  // Closes standard input, collects the rest of standard output into
  // `output`, waits for the end and tells how the child ended.
  ProcessResult Wait();
  // Ends the child at once, if it runs, and reaps it. Callable any time,
  // more than once, and from the owner's destructor.
  void Kill();
  // Ends the child at once without reaping it; the only call that another
  // thread may make while the owner uses the object (a stop asked for while
  // the owner waits on the child). The owner then sees the output end and
  // reaps the child as usual. Does nothing before Start or once the child
  // is reaped, so it can never reach another process.
  void Interrupt();

 private:
  struct State;
  std::unique_ptr<State> state_;
};

// The failure of a result in words: the start error, "exit status N" or
// "signal: <name>"; empty for a success.
std::string FailureText(const ProcessResult& result);

// Resolves a bare program name through the PATH found in `env`. Only absolute
// directories are searched: an empty, "." or relative entry is skipped, so a
// program in the working directory is never picked up by accident. On Windows
// the program's own folder and the working directory are never searched and
// only .exe and .com files are run. Returns the full path, or an empty text
// and the reason in `error`.
std::string LookPath(std::string_view name, const std::vector<std::string>& env, std::string& error);

// The program that RunProcess starts, as LookPath resolves it; empty, with
// the reason in `error`, when it cannot be found or when a NUL byte in the
// program, an argument or the environment would be cut short by the system.
std::string ResolveProgram(const Command& command, std::string& error);

// The process's own environment as "NAME=value" entries, in the system's order.
std::vector<std::string> Environ();

// Whether two environment variable names denote the same variable: exact on
// POSIX, ASCII case-insensitive on Windows.
bool SameEnvName(std::string_view a, std::string_view b);

// The name part of an environment entry: the text before the first "=".
// (On Windows a leading "=", as in the hidden "=C:=C:\dir" entries, belongs
// to the name.)
std::string_view EnvName(std::string_view entry);

// A path as a child program is to be given it among its arguments, meaning
// for the child what it means for this process. Unchanged on POSIX. On
// Windows the absolute form the file calls use (resolved against the current
// directories; see windows/long_path.h) without the extended-length prefix,
// which programs do not all take: Git for Windows' -C does not.
std::string ArgumentPath(const std::string& path);

}  // namespace tallowmere::base::os
