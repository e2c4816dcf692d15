#pragma once

#include <string>
#include <string_view>

namespace tallowmere::base {

// SHA-256 of the bytes as 64 lower-case hexadecimal digits, high nibble first:
// the form in which the manifest and the page name every input and output.
std::string digest(std::string_view bytes);

}  // namespace tallowmere::base
