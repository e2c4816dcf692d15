#pragma once

#include <string>
#include <string_view>

namespace tallowmere::render {

// Path syntax of the output path: POSIX ("/" only) or Windows ("\" and "/",
// drive letters and \\host\share volumes). Both are pure text rules, so each
// can be checked on any host.
enum class PathSyntax { Posix, Windows };

#if defined(_WIN32)
inline constexpr PathSyntax kHostSyntax = PathSyntax::Windows;
#else
inline constexpr PathSyntax kHostSyntax = PathSyntax::Posix;
#endif

// The path without separators at its end; a path made only of separators
// (a root) is kept as it is, since dropping them would change its meaning.
std::string TrimTrailingSeparators(std::string_view path, PathSyntax syntax = kHostSyntax);

// Lexical normalisation: repeated separators collapsed, "." elements dropped,
// ".." resolved against the element before it (never above a root); the
// empty path becomes ".". A volume prefix is kept.
std::string CleanPath(std::string_view path, PathSyntax syntax = kHostSyntax);

// The directory that is to hold path, from the text alone: trailing
// separators dropped, the last element removed, the rest cleaned; "." when
// no separator is left.
std::string ParentDir(std::string_view path, PathSyntax syntax = kHostSyntax);

}  // namespace tallowmere::render
