// The history-output parser on arbitrary bytes: it must return commits or one
// of its errors, never crash, and keep its results consistent.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "audit/git/parse_history.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view out(reinterpret_cast<const char*>(data), size);
  auto parsed = tallowmere::audit::parseHistory(out);
  if (!parsed.ok()) {
    if (parsed.error().empty()) std::abort();
    return 0;
  }
  if (parsed->commits.size() != parsed->parents.size()) std::abort();
  std::size_t pathBytes = 0;
  for (std::size_t i = 0; i < parsed->commits.size(); ++i) {
    const auto& c = parsed->commits[i];
    if (c.AuthorAmbiguous) std::abort();  // merges are marked only when reduced
    for (const auto& p : c.Paths) pathBytes += p.size() + 2;
    for (std::string_view id : tallowmere::audit::parentIds(parsed->parents[i])) {
      if (id.empty()) std::abort();
    }
  }
  // Every path came out of the input with its status and two NULs.
  if (pathBytes > size + 2) std::abort();
  return 0;
}
