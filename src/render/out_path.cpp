#include "render/out_path.h"

#include <vector>

namespace tallowmere::render {

namespace {

bool isSeparator(char c, PathSyntax syntax) { return c == '/' || (syntax == PathSyntax::Windows && c == '\\'); }

char separator(PathSyntax syntax) { return syntax == PathSyntax::Windows ? '\\' : '/'; }

bool isLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// Length of the volume prefix: "C:" or "\\host\share" on Windows, none on POSIX.
std::size_t volumeLength(std::string_view p, PathSyntax syntax) {
  if (syntax != PathSyntax::Windows) return 0;
  if (p.size() >= 2 && p[1] == ':' && isLetter(p[0])) return 2;
  if (p.size() >= 5 && isSeparator(p[0], syntax) && isSeparator(p[1], syntax) && !isSeparator(p[2], syntax) &&
      p[2] != '.') {
    // \\host\share: the host, one separator, the share.
    std::size_t i = 3;
    while (i < p.size() && !isSeparator(p[i], syntax)) ++i;
    if (i + 1 >= p.size() || isSeparator(p[i + 1], syntax)) return 0;
    ++i;
    while (i < p.size() && !isSeparator(p[i], syntax)) ++i;
    return i;
  }
  return 0;
}

}  // namespace

std::string TrimTrailingSeparators(std::string_view path, PathSyntax syntax) {
  const std::size_t vol = volumeLength(path, syntax);
  std::size_t end = path.size();
  // A lone separator right after the volume (or alone) is a root: keep it.
  while (end > vol + 1 && isSeparator(path[end - 1], syntax)) --end;
  return std::string(path.substr(0, end));
}

std::string CleanPath(std::string_view path, PathSyntax syntax) {
  const std::size_t vol = volumeLength(path, syntax);
  const std::string_view volume = path.substr(0, vol);
  const std::string_view rest = path.substr(vol);
  const bool rooted = !rest.empty() && isSeparator(rest[0], syntax);

  std::vector<std::string_view> elems;
  std::size_t i = 0;
  while (i < rest.size()) {
    while (i < rest.size() && isSeparator(rest[i], syntax)) ++i;
    std::size_t j = i;
    while (j < rest.size() && !isSeparator(rest[j], syntax)) ++j;
    const std::string_view elem = rest.substr(i, j - i);
    i = j;
    if (elem.empty() || elem == ".") continue;
    if (elem == "..") {
      if (!elems.empty() && elems.back() != "..") {
        elems.pop_back();
      } else if (!rooted) {
        elems.push_back(elem);
      }
      continue;
    }
    elems.push_back(elem);
  }

  std::string out(volume);
  if (syntax == PathSyntax::Windows) {
    for (char& c : out) {
      if (c == '/') c = '\\';
    }
  }
  if (rooted) out += separator(syntax);
  for (std::size_t k = 0; k < elems.size(); ++k) {
    if (k > 0) out += separator(syntax);
    out += elems[k];
  }
  if (!rooted && elems.empty()) {
    // A bare \\host\share is its own root; anything else empty means here.
    if (vol > 2) return out;
    out += '.';
  }
  return out;
}

std::string ParentDir(std::string_view path, PathSyntax syntax) {
  std::string trimmed = TrimTrailingSeparators(path, syntax);
  const std::size_t vol = volumeLength(trimmed, syntax);
  std::size_t i = trimmed.size();
  while (i > vol && !isSeparator(trimmed[i - 1], syntax)) --i;
  const std::string dir = CleanPath(std::string_view(trimmed).substr(vol, i - vol), syntax);
  if (dir == "." && vol > 2) return trimmed.substr(0, vol);
  return CleanPath(trimmed.substr(0, vol) + dir, syntax);
}

}  // namespace tallowmere::render
