#include "base/run_plan.h"

#include <algorithm>

namespace tallowmere::base {

std::size_t HeapForExtract(std::uint64_t extractBytes) {
  constexpr std::uint64_t kPerExtractByte = 6;
  constexpr std::uint64_t kFloor = std::uint64_t{64} << 20;
  // Beyond what the address space could hold, the reservation would fail
  // anyway; the cap only keeps the product from wrapping around.
  constexpr std::uint64_t kCap = std::uint64_t{1} << 46;
  return static_cast<std::size_t>(std::min(kCap, kFloor + kPerExtractByte * std::min(extractBytes, kCap)));
}

}  // namespace tallowmere::base
