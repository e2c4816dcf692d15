#pragma once

#include <map>
#include <string>
#include <string_view>

#include "audit/records.h"
#include "base/result.h"

namespace tallowmere::render {

// File name -> exact bytes.
using FileMap = std::map<std::string, std::string>;

// The SHA-256 texts (as base::digest gives them) of the two input files
// exactly as read, for the page and the manifest. The driver computes them
// while the extract is parsed, so that a large extract is not hashed on the
// path that everything else waits for.
struct InputDigests {
  std::string extract;
  std::string config;
};

// Builds report.html, findings.csv, summary.json and manifest.json in memory.
// On a report large enough to pay for it, a second thread renders the page's
// rows of changes while the first renders the rest, then builds and hashes
// findings.csv and summary.json while the first hashes the page; the files
// and the error, if any, are the same either way. report must not change
// until Generate returns.
base::Result<FileMap> Generate(const std::map<std::string, std::string>& metadata, const InputDigests& inputs,
                               std::string_view version, const audit::Report& report, std::string_view gitHead);

// The same, hashing the input bytes first.
base::Result<FileMap> Generate(const std::map<std::string, std::string>& metadata, std::string_view extractBytes,
                               std::string_view configBytes, std::string_view version, const audit::Report& report,
                               std::string_view gitHead);

}  // namespace tallowmere::render
