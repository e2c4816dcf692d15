#include "render/write.h"

namespace tallowmere::render {
// Placeholder until publication lands.
base::Status Write(const std::string&, const FileMap&) { return base::Fail("publication not built yet"); }
}  // namespace tallowmere::render
