/*
 * Turns SHA-256 sums into lower-case hex text; the one-shot and the piecewise digest both go
 * through digestText, so their forms agree.
 */
#include "base/digest.h"

#include "base/text.h"

namespace tallowmere::base {

std::string digestText(const os::Sha256Sum& sum) {
  return LowerHex(std::string_view(reinterpret_cast<const char*>(sum.data()), sum.size()));
}

std::string digest(std::string_view bytes) { return digestText(os::Sha256(bytes)); }

std::string Digester::Finish() { return digestText(sum_.Finish()); }

}  // namespace tallowmere::base
