// ParseExtract on arbitrary bytes, in a zone with clock changes: it must
// return an extract or one error, never crash, hang or read out of bounds;
// and read in two parts at once, as large extracts are, it must give the
// same events or the same error.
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
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  auto extract = tallowmere::audit::ParseExtract(bytes, config);
  static const tallowmere::audit::ParseOptions inTwo = [] {
    tallowmere::audit::ParseOptions o;
    o.bytesToSplit = 0;
    return o;
  }();
  const auto split = tallowmere::audit::ParseExtract(bytes, config, inTwo);
  if (static_cast<bool>(extract) != static_cast<bool>(split)) __builtin_trap();
  if (!extract && extract.error() != split.error()) __builtin_trap();
  if (extract) {
    if (extract->Events.size() != split->Events.size()) __builtin_trap();
    for (std::size_t i = 0; i < extract->Events.size(); ++i) {
      const auto& a = extract->Events[i];
      const auto& b = split->Events[i];
      if (a.ReceiverLibrary != b.ReceiverLibrary || a.ReceiverName != b.ReceiverName || a.Sequence != b.Sequence ||
          a.Timestamp.unixSeconds() != b.Timestamp.unixSeconds()) __builtin_trap();
    }
  }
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
