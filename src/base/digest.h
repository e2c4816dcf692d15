#pragma once

#include <string>
#include <string_view>

#include "base/os/sha256.h"

namespace tallowmere::base {

// SHA-256 of the bytes as 64 lower-case hexadecimal digits, high nibble first:
// the form in which the manifest and the page name every input and output.
std::string digest(std::string_view bytes);
// The same form of a sum already taken.
std::string digestText(const os::Sha256Sum& sum);

// Whether s holds only the digits of that form (0-9, a-f), as Git also
// prints its object ids.
inline bool isLowerHex(std::string_view s) { return s.find_first_not_of("0123456789abcdef") == std::string_view::npos; }

// The same digest of bytes handed over a piece at a time.
class Digester {
 public:
  void Add(std::string_view bytes) { sum_.Add(bytes); }
  // Call once, and add nothing after it.
  std::string Finish();

 private:
  os::Sha256Stream sum_;
};

}  // namespace tallowmere::base
