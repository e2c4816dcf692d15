#include "render/generate.h"

namespace tallowmere::render {
// Placeholder until the evidence files land.
base::Result<FileMap> Generate(const std::map<std::string, std::string>&, std::string_view, std::string_view,
                               std::string_view, const audit::Report&, std::string_view) {
  return base::Fail("evidence output not built yet");
}
}  // namespace tallowmere::render
