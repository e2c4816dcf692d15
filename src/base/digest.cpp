#include "base/digest.h"

#include "base/os/sha256.h"

namespace tallowmere::base {

std::string digest(std::string_view bytes) {
  static constexpr char kHex[] = "0123456789abcdef";
  const os::Sha256Sum md = os::Sha256(bytes);
  std::string out;
  out.reserve(2 * md.size());
  for (unsigned char b : md) {
    out += kHex[b >> 4];
    out += kHex[b & 0x0F];
  }
  return out;
}

}  // namespace tallowmere::base
