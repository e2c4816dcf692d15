// ParseExtract on arbitrary bytes, in a zone with clock changes: it must
// return an extract or one error, never crash, hang or read out of bounds.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "audit/ingest/parse_extract.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const tallowmere::audit::Config config = [] {
    tallowmere::audit::Config c;
    c.SystemTimezone = "Europe/Paris";
    return c;
  }();
  auto extract = tallowmere::audit::ParseExtract(
      std::string_view(reinterpret_cast<const char*>(data), size), config);
  if (extract) {
    // The invariants a successful read promises.
    for (const auto& e : extract->Events) {
      if (e.Object.Library.empty() || e.Sequence.empty() || e.Timestamp < extract->Coverage.Window.Start ||
          !(e.Timestamp < extract->Coverage.Window.End)) {
        __builtin_trap();
      }
    }
  } else if (extract.error().empty()) {
    __builtin_trap();
  }
  return 0;
}
