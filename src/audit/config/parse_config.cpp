#include "audit/config/parse_config.h"

namespace tallowmere::audit {
// Placeholder until the configuration reader lands.
base::Result<Config> ParseConfig(std::string_view) { return base::Fail("configuration reader not built yet"); }
}  // namespace tallowmere::audit
