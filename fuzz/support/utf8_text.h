#pragma once

#include <string>
#include <string_view>

// An independent reading of UTF-8 for the output checks, written apart from
// the product's own decoder so that a slip in one is not mirrored by the other.
namespace tallowmere::fuzz {

// Length of the valid UTF-8 sequence at the start of s (strict: no overlong
// forms, surrogates or values above U+10FFFF), or 0 when the first byte does
// not begin one. Stores the code point in *cp when valid.
std::size_t ValidSequence(std::string_view s, char32_t* cp = nullptr);

bool IsValidUtf8(std::string_view s);

// s with each byte that is not part of a valid sequence replaced by U+FFFD,
// and NUL too when asked: what a reader sees of an input text after the
// escapes of the evidence files.
std::string ReplaceInvalid(std::string_view s, bool nulToo);

void AppendCodePoint(std::string& out, char32_t cp);

}  // namespace tallowmere::fuzz
