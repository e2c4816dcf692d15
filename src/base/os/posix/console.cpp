#include "base/os/console.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>

namespace tallowmere::base::os {

namespace {

void writeAll(int fd, std::string_view text) {
  while (!text.empty()) {
    const ssize_t n = ::write(fd, text.data(), text.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    text.remove_prefix(static_cast<std::size_t>(n));
  }
}

}  // namespace

std::vector<std::string> Arguments(int argc, char** argv) {
  return std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc);
}

void WriteStdout(std::string_view text) { writeAll(STDOUT_FILENO, text); }
void WriteStderr(std::string_view text) { writeAll(STDERR_FILENO, text); }

unsigned StderrTerminalWidth() {
  if (::isatty(STDERR_FILENO) == 0) return 0;
  struct winsize size {};
  if (::ioctl(STDERR_FILENO, TIOCGWINSZ, &size) != 0 || size.ws_col == 0) return 80;
  return size.ws_col;
}

}  // namespace tallowmere::base::os
