#pragma once

#include <string>

#include "base/result.h"
#include "render/generate.h"

namespace tallowmere::render {

// Publishes the four files as one new directory at target by a single rename
// that never replaces an existing path.
base::Status Write(const std::string& target, const FileMap& files);

}  // namespace tallowmere::render
