#pragma once

#include <string>
#include <string_view>

#include "render/generate.h"

namespace tallowmere::render {

// manifest.json: the tool version, the Git HEAD (left out when empty), the
// SHA-256 of every input under its fixed label and of report.html,
// findings.csv and summary.json as they stand in outputs. The extract comes
// as its digest, already computed for the page, so a large extract is hashed
// once. The manifest does not list itself; an output missing from the map is
// not listed either.
std::string ManifestJson(std::string_view version, std::string_view gitHead, std::string_view extractDigest,
                         std::string_view configBytes, const FileMap& outputs);

}  // namespace tallowmere::render
