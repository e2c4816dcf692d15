#include "base/os/process.h"

#include "base/os/windows/system.h"

#include "base/os/common/children.h"
#include "base/os/common/registry.h"
#include "base/os/windows/handle.h"
#include "base/os/windows/long_path.h"
#include "base/os/windows/wide.h"

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

namespace tallowmere::base::os {

namespace {

using windows::EqualFold;
using windows::errorText;
using windows::narrow;
using windows::widen;

using common::kErrorTail;
using windows::Handle;

constexpr auto kReadChunk = static_cast<DWORD>(common::kReadChunk);

bool endsWithFold(std::string_view s, std::string_view suffix) {
  return s.size() >= suffix.size() && EqualFold(s.substr(s.size() - suffix.size()), suffix);
}

// PATH list entries, with the double quotes Windows allows around an entry
// (needed when it holds a ";") removed.
std::vector<std::string> splitPathList(const std::string& list) {
  std::vector<std::string> out;
  std::string cur;
  bool quoted = false;
  for (char c : list) {
    if (c == '"') {
      quoted = !quoted;
    } else if (c == ';' && !quoted) {
      out.push_back(cur);
      cur.clear();
    } else {
      cur += c;
    }
  }
  out.push_back(cur);
  return out;
}

// "C:\dir", "C:/dir" or a UNC "\\server\share": never "dir", ".", "\dir" or
// "C:dir", which all depend on the working directory or drive.
bool isAbsolute(std::string_view dir) {
  auto sep = [](char c) { return c == '\\' || c == '/'; };
  if (dir.size() >= 3 && ((dir[0] >= 'A' && dir[0] <= 'Z') || (dir[0] >= 'a' && dir[0] <= 'z')) && dir[1] == ':' &&
      sep(dir[2])) {
    return true;
  }
  return dir.size() >= 3 && sep(dir[0]) && sep(dir[1]) && !sep(dir[2]);
}

bool isFile(const std::string& path) {
  const DWORD attrs = GetFileAttributesW(windows::SystemPath(path).c_str());
  return attrs != INVALID_FILE_ATTRIBUTES && (attrs & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

// Executable extensions in PATHEXT order, limited to .exe and .com: a batch
// file would be run through cmd.exe, whose parsing of the command line no
// quoting can make safe for arbitrary arguments.
std::vector<std::string> executableExtensions(const std::vector<std::string>& env) {
  std::vector<std::string> exts;
  for (const std::string& e : splitPathList(std::string(common::EnvValue(env, "PATHEXT")))) {
    if ((EqualFold(e, ".exe") || EqualFold(e, ".com")) &&
        std::none_of(exts.begin(), exts.end(), [&](const std::string& x) { return EqualFold(x, e); })) {
      exts.push_back(e);
    }
  }
  if (exts.empty()) exts = {".com", ".exe"};
  return exts;
}

// Finds name (with one of exts unless it already has one) at base.
std::string probe(const std::string& base, std::string_view name, const std::vector<std::string>& exts) {
  for (const std::string& ext : exts) {
    if (endsWithFold(name, ext)) return isFile(base) ? base : std::string();
  }
  for (const std::string& ext : exts) {
    if (isFile(base + ext)) return base + ext;
  }
  return {};
}

// The standard quoting of one argument for the C runtime's command-line
// parser: backslashes are literal unless they precede a double quote, so a
// run of them before a quote (or before the closing quote) is doubled.
void appendQuoted(std::wstring& line, const std::wstring& arg) {
  if (!arg.empty() && arg.find_first_of(L" \t\n\v\"") == std::wstring::npos) {
    line += arg;
    return;
  }
  line += L'"';
  std::size_t slashes = 0;
  for (wchar_t c : arg) {
    if (c == L'\\') {
      ++slashes;
      continue;
    }
    if (c == L'"') {
      line.append(slashes * 2 + 1, L'\\');
    } else {
      line.append(slashes, L'\\');
    }
    slashes = 0;
    line += c;
  }
  line.append(slashes * 2, L'\\');
  line += L'"';
}

// The program name is parsed by its own rule (no escapes: it ends at the
// next quote), and a Windows file name cannot hold a quote.
std::wstring commandLine(const Command& command) {
  std::wstring line;
  const std::wstring program = widen(command.program);
  if (program.find_first_of(L" \t") != std::wstring::npos || program.empty()) {
    line += L'"' + program + L'"';
  } else {
    line += program;
  }
  for (const std::string& a : command.args) {
    line += L' ';
    appendQuoted(line, widen(a));
  }
  return line;
}

// CreateProcess takes the environment as one block of NUL-terminated entries
// closed by an empty one. Windows expects it sorted by name, case-insensitively
// in ordinal order; a name given twice keeps its last value.
std::wstring environmentBlock(const std::vector<std::string>& env) {
  std::vector<std::wstring> entries;
  std::vector<std::wstring> names;
  for (const std::string& e : env) {
    const std::string_view name = EnvName(e);
    bool replaced = false;
    for (std::size_t i = 0; i < entries.size(); ++i) {
      if (SameEnvName(narrow(names[i]), name)) {
        entries[i] = widen(e);
        replaced = true;
        break;
      }
    }
    if (!replaced) {
      entries.push_back(widen(e));
      names.push_back(widen(name));
    }
  }
  std::vector<std::size_t> order(entries.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
    return CompareStringOrdinal(names[a].c_str(), static_cast<int>(names[a].size()), names[b].c_str(),
                                static_cast<int>(names[b].size()), TRUE) == CSTR_LESS_THAN;
  });
  std::wstring block;
  for (std::size_t i : order) {
    block += entries[i];
    block += L'\0';
  }
  if (block.empty()) block += L'\0';
  block += L'\0';
  return block;
}

// Reads until the child closes its end; keeps at most cap bytes (the tail)
// when cap is not zero.
void drain(HANDLE h, std::string& sink, std::size_t cap) {
  std::string buf(kReadChunk, '\0');
  for (;;) {
    DWORD n = 0;
    if (!ReadFile(h, buf.data(), kReadChunk, &n, nullptr) || n == 0) return;  // ERROR_BROKEN_PIPE at the end
    common::AppendKeepingTail(sink, std::string_view(buf.data(), n), cap);
  }
}

}  // namespace

std::string_view EnvName(std::string_view entry) {
  // The hidden per-drive entries ("=C:=C:\dir") begin with "=".
  const std::size_t eq = entry.find('=', entry.empty() ? 0 : 1);
  return entry.substr(0, eq);
}

bool SameEnvName(std::string_view a, std::string_view b) { return EqualFold(a, b); }

std::vector<std::string> Environ() {
  std::vector<std::string> env;
  wchar_t* block = GetEnvironmentStringsW();
  if (block == nullptr) return env;
  for (const wchar_t* p = block; *p != L'\0';) {
    const std::wstring_view entry(p);
    env.push_back(narrow(entry));
    p += entry.size() + 1;
  }
  FreeEnvironmentStringsW(block);
  return env;
}

std::string LookPath(std::string_view name, const std::vector<std::string>& env, std::string& error) {
  error.clear();
  const std::vector<std::string> exts = executableExtensions(env);
  const std::string quoted = "exec: \"" + std::string(name) + "\": ";
  if (name.find_first_of("\\/:") != std::string_view::npos) {
    std::string found = probe(std::string(name), name, exts);
    if (found.empty()) error = quoted + "no such executable file";
    return found;
  }
  // Unlike the system's own search, neither the working directory nor the
  // program's folder is searched, and only absolute PATH entries count.
  for (std::string dir : splitPathList(std::string(common::EnvValue(env, "PATH")))) {
    if (!isAbsolute(dir)) continue;
    if (dir.back() != '\\' && dir.back() != '/') dir += '\\';
    std::string found = probe(dir + std::string(name), name, exts);
    if (!found.empty()) return found;
  }
  error = quoted + "executable file not found in %PATH%";
  return {};
}

std::string FailureText(const ProcessResult& result) {
  if (!result.started) return result.startError;
  if (result.exitCode != 0) return "exit status " + std::to_string(static_cast<std::uint32_t>(result.exitCode));
  return {};
}

// Anonymous pipes have no non-blocking or overlapped mode, so each direction
// that could block gets its own thread: one feeds standard input from a
// queue, one drains standard error; the owner reads standard output.
struct ChildProcess::State {
  std::string program;
  Handle process;
  // Holds the child and whatever it starts (Git for Windows' git.exe is a
  // launcher that runs the real one), so Kill ends them all; null where the
  // system refuses a job and only the child itself can be ended.
  Handle job;
  bool reaped = false;
  // Guards `process`, `job` and `reaped` against Interrupt from another
  // thread: the handles are only closed, and `reaped` only set, under it.
  std::mutex handleMutex;
  Handle in, out, err;  // our ends
  std::mutex mutex;
  std::condition_variable wake;
  std::string queue;         // input not yet taken by the writer
  bool closeInput = false;   // close standard input once the queue is empty
  bool stopWriting = false;  // the child is gone: drop the queue
  std::thread writer, errReader;
  std::string errorTail;
  common::ListedChild listing;

  void writeLoop() {
    std::string chunk;
    for (;;) {
      {
        std::unique_lock<std::mutex> lock(mutex);
        wake.wait(lock, [&] { return stopWriting || closeInput || !queue.empty(); });
        if (stopWriting || queue.empty()) break;
        chunk.clear();
        chunk.swap(queue);
      }
      std::size_t sent = 0;
      while (sent < chunk.size()) {
        DWORD n = 0;
        const DWORD size = static_cast<DWORD>(std::min<std::size_t>(chunk.size() - sent, kReadChunk));
        if (!WriteFile(in.get(), chunk.data() + sent, size, &n, nullptr)) {
          // The child no longer reads: its output and exit tell the story.
          std::lock_guard<std::mutex> lock(mutex);
          stopWriting = true;
          queue.clear();
          break;
        }
        sent += n;
      }
    }
    in.reset();
  }

  // Ends the writer; once the child has ended, a write in progress fails.
  void joinThreads() {
    {
      std::lock_guard<std::mutex> lock(mutex);
      stopWriting = true;
    }
    wake.notify_all();
    if (writer.joinable()) writer.join();
    if (errReader.joinable()) errReader.join();
  }
};

ChildProcess::ChildProcess() : state_(std::make_unique<State>()) {}

ChildProcess::~ChildProcess() { Kill(); }

bool ChildProcess::Start(const Command& command, std::string& startError) {
  State& s = *state_;
  s.program = ResolveProgram(command, startError);
  if (s.program.empty()) return false;
  auto startFailed = [&](const char* what) {
    startError = std::string(what) + " " + s.program + ": " + errorText(GetLastError());
    return false;
  };

  SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  Handle inRead, outWrite, errWrite;
  if (!CreatePipe(inRead.out(), s.in.out(), &inherit, 0) || !CreatePipe(s.out.out(), outWrite.out(), &inherit, 0) ||
      !CreatePipe(s.err.out(), errWrite.out(), &inherit, 0)) {
    return startFailed("pipe for");
  }
  // Our ends stay in this process.
  SetHandleInformation(s.in.get(), HANDLE_FLAG_INHERIT, 0);
  SetHandleInformation(s.out.get(), HANDLE_FLAG_INHERIT, 0);
  SetHandleInformation(s.err.get(), HANDLE_FLAG_INHERIT, 0);

  // Only the three standard handles are inherited, even if another thread
  // creates inheritable handles meanwhile.
  HANDLE inherited[3] = {inRead.get(), outWrite.get(), errWrite.get()};
  SIZE_T attrSize = 0;
  InitializeProcThreadAttributeList(nullptr, 1, 0, &attrSize);
  std::vector<unsigned char> attrBuf(attrSize);
  auto* attrs = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(attrBuf.data());
  if (!InitializeProcThreadAttributeList(attrs, 1, 0, &attrSize)) return startFailed("attributes for");
  if (!UpdateProcThreadAttribute(attrs, 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST, inherited, sizeof inherited, nullptr,
                                 nullptr)) {
    DeleteProcThreadAttributeList(attrs);
    return startFailed("attributes for");
  }

  STARTUPINFOEXW si{};
  si.StartupInfo.cb = sizeof si;
  si.StartupInfo.dwFlags = STARTF_USESTDHANDLES;
  si.StartupInfo.hStdInput = inRead.get();
  si.StartupInfo.hStdOutput = outWrite.get();
  si.StartupInfo.hStdError = errWrite.get();
  si.lpAttributeList = attrs;

  const std::wstring application = widen(s.program);
  std::wstring line = commandLine(command);
  std::wstring block = environmentBlock(command.env);
  PROCESS_INFORMATION pi{};
  // Started suspended so that it is in the job before it can start anything.
  DWORD flags = CREATE_UNICODE_ENVIRONMENT | EXTENDED_STARTUPINFO_PRESENT | CREATE_NO_WINDOW | CREATE_SUSPENDED;
  // A child takes its priority class from the process, not from the thread
  // that starts it: the children of a thread that gives way (see thread.h)
  // are made to give way too, as Linux children inherit the thread's nice
  // value. (THREAD_PRIORITY_ERROR_RETURN, a failure, is above normal.)
  if (GetThreadPriority(GetCurrentThread()) < THREAD_PRIORITY_NORMAL) flags |= BELOW_NORMAL_PRIORITY_CLASS;
  DWORD createError = ERROR_OPERATION_ABORTED;  // the failure when an interrupt came first
  // Put in its job in the same step as it is started and listed.
  const bool created = s.listing.Start(this, [&] {
    if (!CreateProcessW(application.c_str(), line.data(), nullptr, nullptr, TRUE, flags, block.data(), nullptr,
                        &si.StartupInfo, &pi)) {
      createError = GetLastError();
      return false;
    }
    std::lock_guard<std::mutex> lock(s.handleMutex);
    *s.process.out() = pi.hProcess;
    *s.job.out() = CreateJobObjectW(nullptr, nullptr);
    JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
    limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
    if (s.job.get() == nullptr ||
        !SetInformationJobObject(s.job.get(), JobObjectExtendedLimitInformation, &limits, sizeof limits) ||
        !AssignProcessToJobObject(s.job.get(), pi.hProcess)) {
      s.job.reset();
    }
    return true;
  });
  DeleteProcThreadAttributeList(attrs);
  if (!created) {
    SetLastError(createError);
    return startFailed("fork/exec");
  }
  ResumeThread(pi.hThread);
  CloseHandle(pi.hThread);
  // Our copies of the child's ends (inRead, outWrite, errWrite) close here,
  // or the reads would never see the end.

  try {
    s.writer = std::thread([&s] { s.writeLoop(); });
    s.errReader = std::thread([&s] { drain(s.err.get(), s.errorTail, kErrorTail); });
  } catch (...) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    startFailed("thread for");
    Kill();
    return false;
  }
  return true;
}

void ChildProcess::Write(std::string_view bytes) {
  State& s = *state_;
  {
    std::lock_guard<std::mutex> lock(s.mutex);
    if (s.closeInput || s.stopWriting) return;
    s.queue.append(bytes);
  }
  s.wake.notify_all();
}

void ChildProcess::CloseInput() {
  State& s = *state_;
  {
    std::lock_guard<std::mutex> lock(s.mutex);
    s.closeInput = true;
  }
  s.wake.notify_all();
}

bool ChildProcess::Read(std::string& out) {
  State& s = *state_;
  if (s.out.get() == nullptr) return false;
  char buf[kReadChunk];
  DWORD n = 0;
  if (!ReadFile(s.out.get(), buf, kReadChunk, &n, nullptr) || n == 0) {  // ERROR_BROKEN_PIPE at the end
    s.out.reset();
    return false;
  }
  out.append(buf, n);
  return true;
}

ProcessResult ChildProcess::Wait() {
  State& s = *state_;
  ProcessResult result;
  if (s.process.get() == nullptr || s.reaped) return result;
  result.started = true;
  CloseInput();
  while (Read(result.output)) {
  }
  WaitForSingleObject(s.process.get(), INFINITE);
  {
    std::lock_guard<std::mutex> lock(s.handleMutex);
    s.reaped = true;
  }
  s.listing.Drop(this);
  s.joinThreads();
  result.errorOutput = std::move(s.errorTail);
  DWORD code = 0;
  if (!GetExitCodeProcess(s.process.get(), &code)) {
    result.started = false;
    result.startError = "wait " + s.program + ": " + errorText(GetLastError());
    return result;
  }
  result.exitCode = static_cast<int>(code);
  return result;
}

void ChildProcess::Kill() {
  State& s = *state_;
  // Until its handle is closed the process object stays, so the call cannot
  // reach another process.
  if (s.process.get() != nullptr && !s.reaped) {
    Interrupt();
    WaitForSingleObject(s.process.get(), INFINITE);
    std::lock_guard<std::mutex> lock(s.handleMutex);
    s.reaped = true;
  }
  s.listing.Drop(this);
  // The child is gone, so a write or read in progress on another thread fails
  // and the threads end.
  s.joinThreads();
  s.out.reset();
  s.err.reset();
  s.in.reset();
  std::lock_guard<std::mutex> lock(s.handleMutex);
  s.process.reset();
  s.job.reset();
}

void ChildProcess::Interrupt() {
  State& s = *state_;
  std::lock_guard<std::mutex> lock(s.handleMutex);
  if (s.process.get() == nullptr || s.reaped) return;
  if (s.job.get() == nullptr || !TerminateJobObject(s.job.get(), 1)) TerminateProcess(s.process.get(), 1);
}

}  // namespace tallowmere::base::os
