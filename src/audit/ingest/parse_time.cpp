#include "audit/ingest/parse_time.h"

namespace tallowmere::audit {
// Placeholder until the timestamp reader lands.
base::Result<base::Instant> parseTime(std::string_view, const cctz::time_zone&) {
  return base::Fail("timestamp reader not built yet");
}
}  // namespace tallowmere::audit
