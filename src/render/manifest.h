#pragma once

#include <map>
#include <string>
#include <string_view>

#include "render/generate.h"

namespace tallowmere::render {

// manifest.json: the tool version, the Git HEAD (left out when empty), the
// SHA-256 of every input under its fixed label, and outputDigests (output
// file name -> SHA-256 of its bytes, for report.html, findings.csv and
// summary.json). Digests come computed, each once, by whoever had the bytes
// at hand. The manifest does not list itself; an output missing from
// outputDigests is not listed either.
std::string ManifestJson(std::string_view version, std::string_view gitHead, const InputDigests& inputs,
                         const std::map<std::string, std::string>& outputDigests);

}  // namespace tallowmere::render
