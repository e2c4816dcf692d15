#pragma once

#include "audit/config/yaml_document.h"
#include "audit/records.h"
#include "base/result.h"

namespace tallowmere::audit::config {

// Fills a Config from one YAML document: keys matched exactly, unknown and
// repeated keys and values of the wrong shape rejected at every level, every
// scalar kept as written, nulls leaving fields and lists empty. Nothing is
// normalised or checked here. Errors: "line %d: ..." naming the key or value.
base::Result<Config> DecodeConfig(const YamlDocument& doc);

}  // namespace tallowmere::audit::config
