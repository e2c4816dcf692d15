#pragma once

#include <map>
#include <string>
#include <string_view>

#include "audit/records.h"
#include "base/result.h"
#include "render/generate.h"

namespace tallowmere::render {

// Generate and Write in one pass, for reports too large to hold twice: each
// file is made straight into the staging directory, front to back, and
// hashed on the way, so that no output is ever held whole in memory. The
// error is the one the two in turn would give: Generate's first (checked
// before anything is made on disk), then Write's, with the files' failures
// in their fixed order. What is left on disk after each outcome is what
// Write leaves. report must not change until the call returns.
base::Status PublishReport(const std::string& target, const std::map<std::string, std::string>& metadata,
                           const InputDigests& inputs, std::string_view version, const audit::Report& report,
                           std::string_view gitHead);

}  // namespace tallowmere::render
