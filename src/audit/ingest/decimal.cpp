#include "audit/ingest/decimal.h"

#include <charconv>

namespace tallowmere::audit {

std::optional<std::int64_t> ParseDecimal(std::string_view text) {
  // from_chars takes a minus but no plus, and reports a value out of range.
  if (text.starts_with('+')) {
    text.remove_prefix(1);
    if (text.starts_with('-')) return std::nullopt;
  }
  std::int64_t value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

}  // namespace tallowmere::audit
