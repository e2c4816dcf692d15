// A child for the Windows process tests: prints each argument in brackets on
// one line, then its environment, one entry a line, as UTF-8. With the single
// argument "--flood" it writes 3 MB to standard error, 5 MB of "x" to
// standard output and 3 MB more to standard error; with "--exit N" it ends
// with status N.
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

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

void put(DWORD which, const std::string& bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    DWORD n = 0;
    if (!WriteFile(GetStdHandle(which), bytes.data() + done, static_cast<DWORD>(bytes.size() - done), &n, nullptr)) {
      return;
    }
    done += n;
  }
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc == 2 && std::wcscmp(argv[1], L"--flood") == 0) {
    put(STD_ERROR_HANDLE, std::string(3000000, 'e'));
    put(STD_OUTPUT_HANDLE, std::string(5000000, 'x'));
    put(STD_ERROR_HANDLE, std::string(3000000, 'e'));
    return 0;
  }
  if (argc == 3 && std::wcscmp(argv[1], L"--exit") == 0) {
    put(STD_ERROR_HANDLE, "err\n");
    return std::wcstol(argv[2], nullptr, 10);
  }
  std::string out;
  for (int i = 1; i < argc; ++i) out += "[" + narrow(argv[i]) + "]";
  out += "\n";
  wchar_t* env = GetEnvironmentStringsW();
  for (const wchar_t* p = env; *p != L'\0'; p += std::wcslen(p) + 1) out += narrow(p) + "\n";
  FreeEnvironmentStringsW(env);
  put(STD_OUTPUT_HANDLE, out);
  return 0;
}
