#include "base/digest.h"

#include "base/text.h"

namespace tallowmere::base {

namespace {

std::string hex(const os::Sha256Sum& md) {
  return LowerHex(std::string_view(reinterpret_cast<const char*>(md.data()), md.size()));
}

}  // namespace

std::string digest(std::string_view bytes) { return hex(os::Sha256(bytes)); }

std::string Digester::Finish() { return hex(sum_.Finish()); }

}  // namespace tallowmere::base
