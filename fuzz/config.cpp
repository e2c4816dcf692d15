// Any bytes given as a configuration file: the reader must return a result
// or an error, never crash, hang or run out of memory.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "audit/config/parse_config.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto r = tallowmere::audit::ParseConfig(std::string_view(reinterpret_cast<const char*>(data), size));
  (void)r;
  return 0;
}
