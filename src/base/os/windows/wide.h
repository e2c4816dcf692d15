#pragma once

// Text conversions and error texts shared by the Windows side of the
// operating-system module. Include after base/os/windows/system.h.
#include <string>
#include <string_view>

namespace tallowmere::base::os::windows {

// UTF-8 to UTF-16 and back; an empty result for text that does not convert.
std::wstring widen(std::string_view s);
std::string narrow(std::wstring_view s);

// typed in the form every file call hands to the system: LongPath (see
// long_path.h) against this process's current directories, in UTF-16.
std::wstring SystemPath(const std::string& typed);

// The system's reason for an error code, in the form messages are written:
// lower-case start, no final full stop.
std::string errorText(DWORD code);

}  // namespace tallowmere::base::os::windows
