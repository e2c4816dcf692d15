#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tallowmere::base {

// Unicode white space: tab, LF, VT, FF, CR, space, U+0085, U+00A0, U+1680,
// U+2000 to U+200A, U+2028, U+2029, U+202F, U+205F, U+3000.
bool IsSpace(char32_t r);

// Removes leading and trailing white space; invalid UTF-8 is never space.
std::string_view TrimSpace(std::string_view s);

// Splits at runs of white space; leading and trailing space give no empty word.
std::vector<std::string_view> SplitFields(std::string_view s);

// Simple Unicode case mapping, character by character, with an ASCII fast
// path. Bytes that are not valid UTF-8 are kept as they are.
std::string ToUpper(std::string_view s);
// The same as ToUpper, written into out (replacing its content) so that a
// record's own string is reused; s must not view into out.
void ToUpperInto(std::string& out, std::string_view s);
std::string ToLower(std::string_view s);

// Bytes as lower-case hexadecimal, two digits each, as digests and Git
// object ids are written.
std::string LowerHex(std::string_view bytes);

}  // namespace tallowmere::base
