#include "base/os/windows/long_path.h"

#include <array>
#include <optional>
#include <vector>

// No <windows.h> here: the rules are compiled and tested on every platform.
namespace tallowmere::base::os::windows {

namespace {

constexpr std::string_view kPrefix = "\\\\?\\";
constexpr std::string_view kUncPrefix = "\\\\?\\UNC\\";

bool isSeparator(char c) { return c == '\\' || c == '/'; }

bool isLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

char upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

bool hasDrive(std::string_view p) { return p.size() >= 2 && isLetter(p[0]) && p[1] == ':'; }

// "\\.\", "\\?\" and "\??\" (either separator) reach the system's device
// names directly; they are never rewritten.
bool isDeviceForm(std::string_view p) {
  if (p.size() < 4 || !isSeparator(p[0]) || !isSeparator(p[3])) return false;
  return (isSeparator(p[1]) && (p[2] == '.' || p[2] == '?')) || (p[1] == '?' && p[2] == '?');
}

// The system reads "NUL", "nul.txt" or "COM1 " anywhere as the device.
bool namesDevice(std::string_view element) {
  std::string_view stem = element.substr(0, element.find_first_of(".:"));
  while (!stem.empty() && stem.back() == ' ') stem.remove_suffix(1);
  static constexpr std::array<std::string_view, 6> kNames = {"CON", "PRN", "AUX", "NUL", "CONIN$", "CONOUT$"};
  for (std::string_view name : kNames) {
    if (EqualFold(stem, name)) return true;
  }
  return stem.size() == 4 && (EqualFold(stem.substr(0, 3), "COM") || EqualFold(stem.substr(0, 3), "LPT")) &&
         stem[3] >= '0' && stem[3] <= '9';
}

std::vector<std::string_view> split(std::string_view p) {
  std::vector<std::string_view> out;
  std::size_t i = 0;
  while (i < p.size()) {
    while (i < p.size() && isSeparator(p[i])) ++i;
    const std::size_t start = i;
    while (i < p.size() && !isSeparator(p[i])) ++i;
    if (i > start) out.push_back(p.substr(start, i - start));
  }
  return out;
}

// Elements the system would trim ("dir.", "name ") or read as a device.
bool readsAsTyped(const std::vector<std::string_view>& elements) {
  for (std::string_view e : elements) {
    if (e == "." || e == "..") continue;
    if (e.back() == '.' || e.back() == ' ') return false;
  }
  return elements.empty() || !namesDevice(elements.back());
}

// An absolute path taken apart: the root ("C:" or "\\server\share") and the
// elements below it, "." and ".." already resolved.
struct Absolute {
  std::string root;
  std::vector<std::string> elements;

  void add(std::string_view relative) {
    for (std::string_view e : split(relative)) {
      if (e == ".") continue;
      if (e == "..") {
        if (!elements.empty()) elements.pop_back();
        continue;
      }
      elements.emplace_back(e);
    }
  }
};

// "\\server\share" and what follows it; nothing without both names.
std::optional<Absolute> parseUnc(std::string_view p) {
  const std::vector<std::string_view> parts = split(p);
  if (parts.size() < 2) return std::nullopt;
  Absolute a;
  a.root = "\\\\" + std::string(parts[0]) + "\\" + std::string(parts[1]);
  for (std::size_t i = 2; i < parts.size(); ++i) a.add(parts[i]);
  return a;
}

// An absolute directory as the system reports it ("C:\work",
// "\\server\share\dir", or either behind the extended-length prefix).
std::optional<Absolute> parseAbsolute(std::string_view p) {
  if (p.substr(0, kUncPrefix.size()) == kUncPrefix) return parseUnc(p.substr(kUncPrefix.size()));
  if (p.substr(0, kPrefix.size()) == kPrefix) p.remove_prefix(kPrefix.size());
  if (p.size() >= 3 && hasDrive(p) && isSeparator(p[2])) {
    Absolute a;
    a.root = {upper(p[0]), ':'};
    a.add(p.substr(3));
    return a;
  }
  if (p.size() >= 2 && isSeparator(p[0]) && isSeparator(p[1])) return parseUnc(p);
  return std::nullopt;
}

// The current directory of drive (upper case): the process's own when it
// is on that drive, else the one the shell kept, else the root.
Absolute driveDirectory(char drive, const PathBase& base, const std::optional<Absolute>& current) {
  const std::string root = {drive, ':'};
  if (current && current->root == root) return *current;
  if (base.driveCurrent) {
    std::optional<Absolute> kept = parseAbsolute(base.driveCurrent(drive));
    if (kept && kept->root == root) return *kept;
  }
  return Absolute{root, {}};
}

}  // namespace

bool EqualFold(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (upper(a[i]) != upper(b[i])) return false;
  }
  return true;
}

std::string LongPath(std::string_view typed, const PathBase& base) {
  const std::string unchanged(typed);
  if (typed.empty() || isDeviceForm(typed) || !readsAsTyped(split(hasDrive(typed) ? typed.substr(2) : typed))) {
    return unchanged;
  }

  std::optional<Absolute> path;
  const std::optional<Absolute> current = parseAbsolute(base.current);
  if (typed.size() >= 2 && isSeparator(typed[0]) && isSeparator(typed[1])) {
    path = parseUnc(typed);
  } else if (hasDrive(typed)) {
    if (typed.size() >= 3 && isSeparator(typed[2])) {
      path = Absolute{{upper(typed[0]), ':'}, {}};
    } else {
      path = driveDirectory(upper(typed[0]), base, current);
    }
    path->add(typed.substr(2));
  } else if (current) {
    path = current;
    // "\dir" starts at the root of the current drive or share.
    if (isSeparator(typed[0])) path->elements.clear();
    path->add(typed);
  }
  if (!path) return unchanged;

  const bool unc = path->root[0] == '\\';
  std::string out = unc ? std::string(kUncPrefix) + path->root.substr(2) : std::string(kPrefix) + path->root;
  out += '\\';
  for (std::size_t i = 0; i < path->elements.size(); ++i) {
    if (i > 0) out += '\\';
    out += path->elements[i];
  }
  return out;
}

std::string WithoutLongPrefix(std::string_view path) {
  if (path.substr(0, kUncPrefix.size()) == kUncPrefix) return "\\\\" + std::string(path.substr(kUncPrefix.size()));
  if (path.substr(0, kPrefix.size()) == kPrefix) return std::string(path.substr(kPrefix.size()));
  return std::string(path);
}

}  // namespace tallowmere::base::os::windows
