#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace tallowmere::base {

struct DecodedRune {
  char32_t rune;     // U+FFFD for an invalid byte
  std::size_t size;  // bytes consumed; 1 for an invalid byte
  bool valid;
};

// Strict UTF-8: overlong forms, surrogates and values above U+10FFFF are
// invalid, one byte at a time. s must not be empty.
DecodedRune DecodeRune(std::string_view s);

// Decodes the last rune of s (which must not be empty), with the same rules.
DecodedRune DecodeLastRune(std::string_view s);

void AppendRune(std::string& out, char32_t r);

// Whether every byte of s belongs to a valid sequence under DecodeRune's
// rules. Runs of ASCII are checked eight bytes at a time.
bool IsValidUtf8(std::string_view s);

// s as text: every byte that does not begin a valid sequence becomes U+FFFD,
// one per byte, so a sequence cut short or written overlong gives one U+FFFD
// for each of its bytes; valid sequences are copied as they stand.
std::string ReplaceInvalidUtf8(std::string_view s);

}  // namespace tallowmere::base
