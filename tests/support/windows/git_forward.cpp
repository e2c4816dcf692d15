// git.exe for the tests under wine: runs the build machine's own git with the
// same arguments and environment and hands back its standard output, its
// standard error and its exit status.
//
// Wine starts a Linux program from CreateProcess, but detached: its handle
// cannot be waited for, no status comes back and the standard handles are
// not passed on. So git runs inside /bin/sh with its streams redirected into
// files, the shell writes the status into a third file when git has ended,
// and this program waits for that file and copies the rest out.
//
// Drive-letter paths among the arguments, and HOME (which wine replaces with
// the Linux user's), are handed over as the Linux paths wine maps them to.
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>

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

std::string readAll(const std::wstring& path) {
  std::string out;
  FILE* f = _wfopen(path.c_str(), L"rb");
  if (f == nullptr) return out;
  char buf[65536];
  for (std::size_t n; (n = fread(buf, 1, sizeof buf, f)) > 0;) out.append(buf, n);
  fclose(f);
  return out;
}

void writeAll(DWORD which, const std::string& bytes) {
  const HANDLE h = GetStdHandle(which);
  std::size_t done = 0;
  while (done < bytes.size()) {
    DWORD n = 0;
    if (!WriteFile(h, bytes.data() + done, static_cast<DWORD>(bytes.size() - done), &n, nullptr) || n == 0) return;
    done += n;
  }
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  wchar_t tmp[MAX_PATH + 1];
  GetTempPathW(MAX_PATH + 1, tmp);
  const std::wstring base =
      std::wstring(tmp) + L"tm-git-" + std::to_wstring(GetCurrentProcessId()) + L"-" + std::to_wstring(GetTickCount64());
  const std::wstring out = base + L".out", err = base + L".err", status = base + L".status";

  wchar_t home[32768];
  const DWORD homeLen = GetEnvironmentVariableW(L"HOME", home, 32768);
  const std::wstring unixHome = homeLen > 0 && homeLen < 32768 ? unixPath(home) : L"";

  std::wstring line =
      L"/bin/sh -c \"o=$1 e=$2 s=$3; shift 3; if [ -n \\\"$4\\\" ]; then export HOME=\\\"$4\\\"; fi; shift; "
      L"/usr/bin/git \\\"$@\\\" >\\\"$o\\\" 2>\\\"$e\\\" </dev/null; echo $? >\\\"$s.tmp\\\"; mv \\\"$s.tmp\\\" "
      L"\\\"$s\\\"\" sh";
  appendQuoted(line, unixPath(out));
  appendQuoted(line, unixPath(err));
  appendQuoted(line, unixPath(status));
  appendQuoted(line, unixHome);
  for (int i = 1; i < argc; ++i) appendQuoted(line, unixArgument(argv[i]));

  STARTUPINFOW si{};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi{};
  if (!CreateProcessW(L"/bin/sh", line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) {
    writeAll(STD_ERROR_HANDLE, "git.exe: cannot start /bin/sh\n");
    return 127;
  }
  for (int waited = 0; GetFileAttributesW(status.c_str()) == INVALID_FILE_ATTRIBUTES; waited += 5) {
    if (waited > 120000) {
      writeAll(STD_ERROR_HANDLE, "git.exe: git did not finish\n");
      return 127;
    }
    Sleep(5);
  }
  writeAll(STD_OUTPUT_HANDLE, readAll(out));
  writeAll(STD_ERROR_HANDLE, readAll(err));
  const int code = std::atoi(readAll(status).c_str());
  DeleteFileW(out.c_str());
  DeleteFileW(err.c_str());
  DeleteFileW(status.c_str());
  return code;
}
