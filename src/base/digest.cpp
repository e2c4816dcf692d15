#include "base/digest.h"

#include "base/os/sha256.h"
#include "base/text.h"

namespace tallowmere::base {

std::string digest(std::string_view bytes) {
  const os::Sha256Sum md = os::Sha256(bytes);
  return LowerHex(std::string_view(reinterpret_cast<const char*>(md.data()), md.size()));
}

}  // namespace tallowmere::base
