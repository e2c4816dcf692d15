#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace tallowmere::audit {

// An optionally signed decimal integer in the 64-bit range ("+5", "-0",
// "007"); nothing else, not even white space.
std::optional<std::int64_t> ParseDecimal(std::string_view text);

}  // namespace tallowmere::audit
