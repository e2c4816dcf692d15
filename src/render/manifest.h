#pragma once

#include <string>
#include <string_view>

#include "render/outputs.h"

namespace tallowmere::render {

// The SHA-256 texts (as base::digest gives them) of the two input files
// exactly as read, for the page and the manifest.
struct InputDigests {
  std::string extract;
  std::string config;
};

// manifest.json: the tool version, the Git HEAD (left out when empty), the
// SHA-256 of every input under its fixed label, and of report.html,
// findings.csv and summary.json from outputDigests. Digests come computed,
// each once, by whoever had the bytes at hand. The manifest does not list
// itself.
std::string ManifestJson(std::string_view version, std::string_view gitHead, const InputDigests& inputs,
                         const PerOutput<std::string>& outputDigests);

}  // namespace tallowmere::render
