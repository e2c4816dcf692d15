#pragma once

#include <string>
#include <string_view>

#include "base/os/sha256.h"

namespace tallowmere::base {

// SHA-256 of the bytes as 64 lower-case hexadecimal digits, high nibble first:
// the form in which the manifest and the page name every input and output.
std::string digest(std::string_view bytes);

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
