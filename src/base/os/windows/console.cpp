/*
 * Passes text between the program and the Windows console. Arguments come from the system's wide
 * command line; output reaches a console as wide characters, but a file or pipe as the bytes
 * given. A successful GetConsoleMode tells the two apart.
 */
#include "base/os/windows/system.h"
// After windows.h.
#include <shellapi.h>

#include <algorithm>

#include "base/os/console.h"
#include "base/os/windows/wide.h"

namespace tallowmere::base::os {

namespace {

using windows::narrow;
using windows::widen;

void writeAll(DWORD which, std::string_view text) {
  const HANDLE h = GetStdHandle(which);
  if (h == nullptr || h == INVALID_HANDLE_VALUE || text.empty()) return;
  DWORD mode = 0;
  if (GetConsoleMode(h, &mode) != 0) {
    std::wstring wide = widen(text);
    std::wstring_view rest = wide;
    while (!rest.empty()) {
      DWORD n = 0;
      // A call may take less than offered, so rest advances by n: 20000 units go as 8192, 8192 and
      // 3616 if each is taken whole.
      const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(rest.size(), 8192));
      if (WriteConsoleW(h, rest.data(), chunk, &n, nullptr) == 0 || n == 0) return;
      rest.remove_prefix(n);
    }
    return;
  }
  while (!text.empty()) {
    DWORD n = 0;
    // The cap keeps the cast to 32 bits from cutting a length of 4 GiB to 0.
    const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(text.size(), 1U << 30));
    if (WriteFile(h, text.data(), chunk, &n, nullptr) == 0 || n == 0) return;
    text.remove_prefix(n);
  }
}

}  // namespace

std::vector<std::string> Arguments(int argc, char** argv) {
  int n = 0;
  wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &n);
  // With argc 0 both ends are argv, giving an empty list.
  if (wide == nullptr) return std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc);
  std::vector<std::string> args;
  for (int i = 1; i < n; ++i) args.push_back(narrow(wide[i]));
  LocalFree(wide);
  return args;
}

void WriteStdout(std::string_view text) { writeAll(STD_OUTPUT_HANDLE, text); }
void WriteStderr(std::string_view text) { writeAll(STD_ERROR_HANDLE, text); }

unsigned StderrTerminalWidth() {
  const HANDLE h = GetStdHandle(STD_ERROR_HANDLE);
  DWORD mode = 0;
  if (h == nullptr || h == INVALID_HANDLE_VALUE || GetConsoleMode(h, &mode) == 0) return 0;
  CONSOLE_SCREEN_BUFFER_INFO info{};
  if (GetConsoleScreenBufferInfo(h, &info) == 0) return 80;
  // Both edges are inclusive: Left 0 and Right 119 make 120 columns.
  const int width = info.srWindow.Right - info.srWindow.Left + 1;
  return width > 0 ? static_cast<unsigned>(width) : 80;
}

}  // namespace tallowmere::base::os
