#include "audit/ingest/parse_extract.h"

namespace tallowmere::audit {
// Placeholder until the extract reader lands.
base::Result<Extract> ParseExtract(std::string_view, const Config&) {
  return base::Fail("extract reader not built yet");
}
}  // namespace tallowmere::audit
