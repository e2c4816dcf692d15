#pragma once

// Edits of fixture texts (a configuration, an extract, a program's output)
// that make one variant of a valid input.
#include <string>
#include <string_view>

namespace tallowmere::testing {

// s with its first occurrence of from replaced by to. A from that does not
// occur fails the running test (the variant would silently be the original)
// and leaves s as it is.
std::string ReplaceOnce(std::string s, const std::string& from, const std::string& to);

// s with every occurrence of from replaced by to, left to right; text that a
// replacement put in is not searched again. from must not be empty.
std::string ReplaceAll(std::string s, const std::string& from, const std::string& to);

// s with every '|' made a NUL byte, so that NUL-separated records (git's
// output, for one) can be written as readable literals.
std::string WithNuls(std::string_view s);

}  // namespace tallowmere::testing
