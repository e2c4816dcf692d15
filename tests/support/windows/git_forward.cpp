// git.exe for the tests under wine: runs the build machine's own git with the
// same arguments and environment, feeds it this program's standard input as
// it comes and hands back its standard output as git produces it (git's
// batch mode answers one request at a time, so nothing may wait for git to
// end), then its standard error and its exit status.
//
// Wine starts a Linux program from CreateProcess, but detached: its handle
// cannot be waited for, no status comes back and the standard handles are
// not passed on. So this program listens on two loopback ports and starts
// git inside bash, which connects to both: git's standard input and output
// are the first connection, its standard error the second, and once git has
// ended bash closes the first and appends the status to the second. Nothing
// is written to disk, and when this program is killed both connections close,
// so git sees the end of its input (or cannot write) and ends too.
//
// Drive-letter paths among the arguments, and HOME (which wine replaces with
// the Linux user's), are handed over as the Linux paths wine maps them to.
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <winsock2.h>
#include <ws2tcpip.h>
#include <windows.h>

#include <string>
#include <string_view>
#include <thread>

namespace {

std::wstring widen(const char* s) {
  const int n = MultiByteToWideChar(CP_UTF8, 0, s, -1, nullptr, 0);
  std::wstring out(static_cast<std::size_t>(n > 0 ? n - 1 : 0), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, s, -1, out.data(), n);
  return out;
}

bool isDrivePath(const std::wstring& s) {
  return s.size() >= 3 && ((s[0] >= L'A' && s[0] <= L'Z') || (s[0] >= L'a' && s[0] <= L'z')) && s[1] == L':' &&
         (s[2] == L'\\' || s[2] == L'/');
}

std::wstring unixPath(const std::wstring& s) {
  if (!isDrivePath(s)) return s;
  using Fn = char*(CDECL*)(const wchar_t*);
  static const Fn fn = reinterpret_cast<Fn>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "wine_get_unix_file_name")));
  if (fn == nullptr) return s;
  char* u = fn(s.c_str());
  if (u == nullptr) return s;
  std::wstring out = widen(u);
  HeapFree(GetProcessHeap(), 0, u);
  return out;
}

// An argument as git on Linux must see it: a drive-letter path, also after
// "file://" (as in a clone's source), becomes the Linux path.
std::wstring unixArgument(const std::wstring& arg) {
  const std::wstring scheme = L"file://";
  if (arg.compare(0, scheme.size(), scheme) == 0) return scheme + unixPath(arg.substr(scheme.size()));
  return unixPath(arg);
}

void appendQuoted(std::wstring& line, const std::wstring& arg) {
  line += L' ';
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
    line.append(c == L'"' ? slashes * 2 + 1 : slashes, L'\\');
    slashes = 0;
    line += c;
  }
  line.append(slashes * 2, L'\\');
  line += L'"';
}

void writeAll(HANDLE h, const char* data, std::size_t size) {
  std::size_t done = 0;
  while (done < size) {
    DWORD n = 0;
    if (!WriteFile(h, data + done, static_cast<DWORD>(size - done), &n, nullptr) || n == 0) return;
    done += n;
  }
}

void fail(const char* message) {
  const std::string line = std::string("git.exe: ") + message + "\n";
  writeAll(GetStdHandle(STD_ERROR_HANDLE), line.data(), line.size());
}

// A socket listening on 127.0.0.1 at a port the system picks.
SOCKET listenLoopback(unsigned short& port) {
  const SOCKET s = WSASocketW(AF_INET, SOCK_STREAM, IPPROTO_TCP, nullptr, 0, WSA_FLAG_NO_HANDLE_INHERIT);
  if (s == INVALID_SOCKET) return s;
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  int len = sizeof addr;
  if (bind(s, reinterpret_cast<sockaddr*>(&addr), len) != 0 || listen(s, 1) != 0 ||
      getsockname(s, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
    closesocket(s);
    return INVALID_SOCKET;
  }
  port = ntohs(addr.sin_port);
  return s;
}

// The one connection bash makes to a listener; bash connects at once, so a
// long wait means it never started.
SOCKET acceptOne(SOCKET listener) {
  fd_set ready;
  FD_ZERO(&ready);
  FD_SET(listener, &ready);
  timeval limit{120, 0};
  if (select(0, &ready, nullptr, nullptr, &limit) != 1) return INVALID_SOCKET;
  return accept(listener, nullptr, nullptr);
}

// Copies the socket to h until the other side closes it (or h is gone).
void copyOut(SOCKET s, HANDLE h) {
  char buf[65536];
  for (int n; (n = recv(s, buf, sizeof buf, 0)) > 0;) writeAll(h, buf, static_cast<std::size_t>(n));
}

// Copies standard input to git as it comes; its end becomes the end of
// git's input.
void copyIn(SOCKET s) {
  const HANDLE in = GetStdHandle(STD_INPUT_HANDLE);
  char buf[65536];
  DWORD n = 0;
  while (in != nullptr && in != INVALID_HANDLE_VALUE && ReadFile(in, buf, sizeof buf, &n, nullptr) && n > 0) {
    for (DWORD sent = 0; sent < n;) {
      const int k = send(s, buf + sent, static_cast<int>(n - sent), 0);
      if (k <= 0) return;  // git no longer reads: its output and status tell the rest
      sent += static_cast<DWORD>(k);
    }
  }
  shutdown(s, SD_SEND);
}

// bash, with the two ports, HOME and git's arguments after the script. Git
// gets copies of the connections as its standard streams and none of its
// own, so the first connection ends when git does.
constexpr const wchar_t* kScript =
    L"exec 3<>/dev/tcp/127.0.0.1/$1 4<>/dev/tcp/127.0.0.1/$2 || exit 127; "
    L"if [ -n \"$3\" ]; then export HOME=\"$3\"; fi; shift 3; "
    L"/usr/bin/git \"$@\" <&3 >&3 2>&4 3>&- 4>&-; s=$?; exec 3>&-; printf '\\n%d\\n' \"$s\" >&4";

}  // namespace

int wmain(int argc, wchar_t** argv) {
  // Git for Windows cannot change into a -C directory given in the
  // extended-length form ("\\?\C:\..."), so the program must never hand it
  // one; here it would work and hide that.
  for (int i = 1; i + 1 < argc; ++i) {
    if (std::wstring_view(argv[i]) == L"-C" && std::wstring_view(argv[i + 1]).substr(0, 4) == L"\\\\?\\") {
      fail("-C in the extended-length form, which Git for Windows does not take");
      return 128;
    }
  }
  WSADATA wsa;
  if (WSAStartup(MAKEWORD(2, 2), &wsa) != 0) {
    fail("no sockets");
    return 127;
  }
  unsigned short ioPort = 0, errPort = 0;
  const SOCKET ioListener = listenLoopback(ioPort), errListener = listenLoopback(errPort);
  if (ioListener == INVALID_SOCKET || errListener == INVALID_SOCKET) {
    fail("cannot listen on 127.0.0.1");
    return 127;
  }

  wchar_t home[32768];
  const DWORD homeLen = GetEnvironmentVariableW(L"HOME", home, 32768);
  const std::wstring unixHome = homeLen > 0 && homeLen < 32768 ? unixPath(home) : L"";

  std::wstring line = L"/bin/bash -c";
  appendQuoted(line, kScript);
  appendQuoted(line, L"bash");
  appendQuoted(line, std::to_wstring(ioPort));
  appendQuoted(line, std::to_wstring(errPort));
  appendQuoted(line, unixHome);
  for (int i = 1; i < argc; ++i) appendQuoted(line, unixArgument(argv[i]));

  STARTUPINFOW si{};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi{};
  if (!CreateProcessW(L"/bin/bash", line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) {
    fail("cannot start /bin/bash");
    return 127;
  }
  CloseHandle(pi.hThread);
  CloseHandle(pi.hProcess);
  const SOCKET io = acceptOne(ioListener);
  const SOCKET err = io == INVALID_SOCKET ? INVALID_SOCKET : acceptOne(errListener);
  closesocket(ioListener);
  closesocket(errListener);
  if (err == INVALID_SOCKET) {
    fail("git did not connect");
    return 127;
  }

  // Standard error is kept whole, to take the status off its end.
  std::string errors;
  std::thread errReader([&] {
    char buf[65536];
    for (int n; (n = recv(err, buf, sizeof buf, 0)) > 0;) errors.append(buf, static_cast<std::size_t>(n));
  });
  // Left running at the end: it may wait for input that never ends, and the
  // process's exit stops it.
  std::thread(copyIn, io).detach();
  copyOut(io, GetStdHandle(STD_OUTPUT_HANDLE));
  errReader.join();

  // bash appended "\n<status>\n"; without it, git (or bash) did not end normally.
  int code = 127;
  const std::size_t cut = errors.size() >= 2 ? errors.rfind('\n', errors.size() - 2) : std::string::npos;
  if (cut != std::string::npos && errors.back() == '\n' && cut + 2 < errors.size() &&
      errors.find_first_not_of("0123456789", cut + 1) == errors.size() - 1) {
    code = std::stoi(errors.substr(cut + 1));
    errors.resize(cut);
  } else {
    errors += "git.exe: git ended without a status\n";
  }
  writeAll(GetStdHandle(STD_ERROR_HANDLE), errors.data(), errors.size());
  return code;
}
