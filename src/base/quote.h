#pragma once

#include <string>
#include <string_view>

namespace tallowmere::base {

// The %q form of messages: the text in double quotes; quotes and backslashes
// escaped with a backslash; \a \b \f \n \r \t \v; other control characters as
// \xHH; characters that do not print as \uHHHH or \UHHHHHHHH; bytes that are
// not valid UTF-8 as \xHH. Hex digits are lower case.
std::string Quote(std::string_view s);

}  // namespace tallowmere::base
