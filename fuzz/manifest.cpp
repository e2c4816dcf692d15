// The manifest reader on arbitrary bytes, as a reviewer's evidence directory
// may hold them: it must read exactly what the manifest writer makes and
// refuse everything else with one of its errors, never crash.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "render/manifest.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  auto read = tallowmere::render::ReadManifest(bytes);
  if (!read) {
    if (read.error().empty()) std::abort();
    return 0;
  }
  // What it accepts, the writer makes again byte for byte.
  if (tallowmere::render::ManifestJson(read->version, read->gitHead, read->inputs, read->outputs, read->Files()) != bytes) {
    std::abort();
  }
  return 0;
}
