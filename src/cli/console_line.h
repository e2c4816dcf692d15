#pragma once

#include <string>
#include <string_view>

namespace tallowmere::cli {

// The text made safe to print as one console line. Messages quote input text
// as it stands, and an extract or a configuration can carry line breaks, NUL
// bytes or terminal control sequences: C0 and C1 control characters and DEL
// are written as \n, \r, \t, \xHH or \u00HH, and bytes that are not valid
// UTF-8 as \xHH (hex digits in lower case). Everything else is kept.
std::string ConsoleLine(std::string_view text);

}  // namespace tallowmere::cli
