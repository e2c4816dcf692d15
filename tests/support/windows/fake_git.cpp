// The fake git of the Git invocation tests on Windows, where the POSIX side
// uses a shell script: installed as <dir>\bin\git.exe, it records its
// arguments in <dir>\<sub>.args and its environment in <dir>\<sub>.env (each
// entry ended by a NUL), prints <dir>\<sub>.out and ends with the status in
// <dir>\<sub>.status; told to stay (<dir>\<sub>.stay exists), it keeps its
// standard input in <dir>\<sub>.in until it closes and ends with 0, as a
// batch command would. <sub> is the subcommand after the fixed prefix (and a
// "-c" setting of its own), with rev-parse's first option appended,
// "log--no-walk" for a log of listed commits and "cat-file--batch" for the
// lookups' child without batch commands.
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cwchar>
#include <string>

namespace {

std::string narrow(const wchar_t* s) {
  const int n = WideCharToMultiByte(CP_UTF8, 0, s, -1, nullptr, 0, nullptr, nullptr);
  std::string out(static_cast<std::size_t>(n > 0 ? n - 1 : 0), '\0');
  WideCharToMultiByte(CP_UTF8, 0, s, -1, out.data(), n, nullptr, nullptr);
  return out;
}

void save(const std::wstring& path, const std::string& bytes) {
  if (FILE* f = _wfopen(path.c_str(), L"wb")) {
    fwrite(bytes.data(), 1, bytes.size(), f);
    fclose(f);
  }
}

bool load(const std::wstring& path, std::string& bytes) {
  FILE* f = _wfopen(path.c_str(), L"rb");
  if (f == nullptr) return false;
  char buf[65536];
  for (std::size_t n; (n = fread(buf, 1, sizeof buf, f)) > 0;) bytes.append(buf, n);
  fclose(f);
  return true;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  wchar_t self[MAX_PATH];
  GetModuleFileNameW(nullptr, self, MAX_PATH);
  std::wstring dir = self;
  dir.erase(dir.find_last_of(L'\\'));  // ...\bin
  dir.erase(dir.find_last_of(L'\\'));
  int at = 8;
  if (argc > at + 2 && std::wstring(argv[at]) == L"-c") at += 2;  // a setting of the subcommand's own
  std::wstring sub = argc > at ? argv[at] : L"";
  const std::wstring next = argc > at + 1 ? argv[at + 1] : L"";
  if (sub == L"rev-parse" || (sub == L"cat-file" && next == L"--batch")) sub += next;
  if (sub == L"log") {
    for (int i = at + 1; i < argc; ++i) {
      if (std::wstring(argv[i]) == L"--no-walk=unsorted") sub = L"log--no-walk";
    }
  }
  const std::wstring base = dir + L"\\" + sub;

  std::string args;
  for (int i = 1; i < argc; ++i) args += narrow(argv[i]) + '\0';
  save(base + L".args", args);
  std::string env;
  wchar_t* block = GetEnvironmentStringsW();
  for (const wchar_t* p = block; *p != L'\0'; p += std::wcslen(p) + 1) env += narrow(p) + '\0';
  FreeEnvironmentStringsW(block);
  save(base + L".env", env);

  std::string out;
  if (load(base + L".out", out)) {
    DWORD n = 0;
    WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), out.data(), static_cast<DWORD>(out.size()), &n, nullptr);
  }
  std::string stay;
  if (load(base + L".stay", stay)) {
    std::string in;
    char buf[65536];
    DWORD n = 0;
    while (ReadFile(GetStdHandle(STD_INPUT_HANDLE), buf, sizeof buf, &n, nullptr) && n > 0) in.append(buf, n);
    save(base + L".in", in);
    return 0;
  }
  std::string status;
  return load(base + L".status", status) ? std::atoi(status.c_str()) : 0;
}
