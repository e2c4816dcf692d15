#pragma once

// The generated configuration as the YAML file a user would write.
#include <string>

#include "audit/records.h"

namespace tallowmere::bench {

std::string ConfigYaml(const audit::Config& config);

}  // namespace tallowmere::bench
