#pragma once

#include <array>
#include <map>
#include <string>
#include <string_view>

#include "audit/records.h"
#include "base/result.h"
#include "render/out_file.h"

namespace tallowmere::render {

// File name -> exact bytes.
using FileMap = std::map<std::string, std::string>;

// The four output files, in the fixed order in which they are written and
// their failures reported.
inline constexpr std::array<std::string_view, 4> kOutputNames = {"report.html", "findings.csv", "summary.json",
                                                                 "manifest.json"};

// One output file per name of kOutputNames, in that order.
using OutFiles = std::array<OutFile*, kOutputNames.size()>;

// The SHA-256 texts (as base::digest gives them) of the two input files
// exactly as read, for the page and the manifest. The driver computes them
// while the extract is parsed, so that a large extract is not hashed on the
// path that everything else waits for.
struct InputDigests {
  std::string extract;
  std::string config;
};

// The report's window in whole seconds (truncated toward zero), or the
// error that Generate gives for a window that is not positive. Generate
// fails on nothing else, so a caller that checks it first knows that
// Generate will make its files.
base::Result<std::int64_t> WindowSeconds(const audit::Report& report);

// Makes report.html, findings.csv, summary.json and manifest.json into
// their output files and finishes each, front to back. On a report large
// enough to pay for it, findings.csv and summary.json are made on a second
// thread, and the page's rows of changes on a third, while the first
// renders the rest of the page; the files and the error, if any, are the
// same either way: the window's error, else the first file that failed, in
// the order of kOutputNames. report must not change until Generate returns;
// each output file is used by one thread at a time.
base::Status Generate(const std::map<std::string, std::string>& metadata, const InputDigests& inputs,
                      std::string_view version, const audit::Report& report, std::string_view gitHead,
                      const OutFiles& to);

// The same, in memory.
base::Result<FileMap> Generate(const std::map<std::string, std::string>& metadata, const InputDigests& inputs,
                               std::string_view version, const audit::Report& report, std::string_view gitHead);

// The same, hashing the input bytes first.
base::Result<FileMap> Generate(const std::map<std::string, std::string>& metadata, std::string_view extractBytes,
                               std::string_view configBytes, std::string_view version, const audit::Report& report,
                               std::string_view gitHead);

}  // namespace tallowmere::render
