#pragma once

// Event rows as the extraction script's export really writes them: character
// cells quoted and padded with blanks to their column widths, and remote
// addresses in IPv4, IPv4-mapped IPv6 and full IPv6 forms. Rows of the other
// kinds pass unchanged. Widens the generated rows to a realistic size (about
// 250 bytes) so that reading cost is measured on files of a realistic size.
#include <cstdint>
#include <string>
#include <string_view>

namespace tallowmere::bench::e2e {

// `extract` must be a generated extract with the comma delimiter and the
// generator's column order; the result is appended to `out` line by line.
void WidenEventRows(std::string_view extract, std::uint64_t seed, std::string& out);

}  // namespace tallowmere::bench::e2e
