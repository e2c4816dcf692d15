#pragma once

// The form in which the Windows file layer hands a path to the system.
//
// A plain Windows path ("C:\dir\file", "dir\file") is limited to 260
// characters unless the machine and the program both opt in, and an
// auditor's working folder plus an output directory and its staging name
// reach that. The extended-length form ("\\?\C:\dir\file",
// "\\?\UNC\server\share\dir\file") has no such limit, but the system takes
// it literally: no "/" for "\", no "." or "..", no relative part. LongPath
// therefore makes that form itself, the way the system would have read the
// typed path, so that the same file is meant. Messages keep showing the path
// as typed; only the call into the system sees this form.
//
// Pure text: the current directories come in as inputs, so the rules are
// tested on every platform.
#include <functional>
#include <string>
#include <string_view>

namespace tallowmere::base::os::windows {

// What a path that is not absolute is resolved against.
struct PathBase {
  // The process's current directory, absolute: "C:\work" or
  // "\\server\share\dir" (an extended-length spelling is taken too).
  std::string current;
  // The current directory of another drive ("D:\data" for 'D'), as the
  // command shell keeps it; empty when the drive has none, and its root then
  // stands in. Asked only for a drive-relative path ("D:file") on a drive
  // other than the current one, with the letter in upper case.
  std::function<std::string(char drive)> driveCurrent;
};

// The extended-length form of typed, resolved against base: separators
// become "\", repeated and trailing ones go, "." elements are dropped and
// ".." removes the element before it (never the drive or the share). A drive
// root keeps its "\" ("\\?\C:\").
//
// Where that form could mean another file than the system's own reading of
// typed, typed comes back unchanged and the system reads it as before, within
// the old limit: an empty path; a path already in a device or
// extended-length form ("\\.\", "\\?\", "\??\"); an element ending in "." or
// a blank (which the system trims, other than "." and ".."); a last element
// naming a device (NUL, CON, COM1, ... also with an extension); a UNC path
// without a share; a relative path when base.current is not absolute.
std::string LongPath(std::string_view typed, const PathBase& base);

// Whether a and b are the same text but for the case of ASCII letters, as
// the system compares device, variable and extension names.
bool EqualFold(std::string_view a, std::string_view b);

// A path from LongPath without its extended-length prefix ("C:\dir",
// "\\server\share\dir"), for programs that do not take that prefix; any
// other path unchanged.
std::string WithoutLongPrefix(std::string_view path);

}  // namespace tallowmere::base::os::windows
