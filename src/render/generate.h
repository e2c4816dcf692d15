#pragma once

#include <map>
#include <string>
#include <string_view>

#include "audit/records.h"
#include "base/result.h"

namespace tallowmere::render {

// File name -> exact bytes.
using FileMap = std::map<std::string, std::string>;

// Builds report.html, findings.csv, summary.json and manifest.json in memory.
base::Result<FileMap> Generate(const std::map<std::string, std::string>& metadata, std::string_view extractBytes,
                               std::string_view configBytes, std::string_view version, const audit::Report& report,
                               std::string_view gitHead);

}  // namespace tallowmere::render
