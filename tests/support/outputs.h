#pragma once

// The names of the files every run puts in its output directory, from the
// product's own list.
#include <algorithm>
#include <string>
#include <vector>

#include "render/outputs.h"

namespace tallowmere::testing {

// Sorted, as Entries lists a directory.
inline const std::vector<std::string> kFourOutputs = [] {
  std::vector<std::string> names;
  for (const render::Output file : render::kStandardOutputs) names.emplace_back(render::FileName(file));
  std::sort(names.begin(), names.end());
  return names;
}();

}  // namespace tallowmere::testing
