#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "audit/records.h"

// The promises the four output files make about hostile input texts, checked
// against the records they were built from:
// - report.html is valid UTF-8 and its markup is the template's alone: read
//   token by token it matches, tag for tag and attribute for attribute, the
//   page rendered from the same report with every input text replaced by an
//   inert placeholder, and each text and attribute value decodes back to the
//   text it was built from; the style element holds the style sheet and
//   nothing reaches a script, an event handler or a link out of the page;
// - findings.csv reads back, as a spreadsheet reads CSV, into exactly the
//   findings' cells with the formula guard where it belongs and nowhere else,
//   and each field is quoted exactly when the file's rules say so;
// - summary.json and manifest.json are strict JSON and read back into the
//   values they were built from.
namespace tallowmere::fuzz {

// The output files by name.
using Files = std::map<std::string, std::string>;

struct EvidenceCase {
  std::string_view configBytes;
  std::string_view extractBytes;
  const std::map<std::string, std::string>& metadata;
  std::string_view version;
  std::string_view gitHead;
  const audit::Report& report;
  const std::vector<audit::Commit>& commits;  // the list the report points into
};

// Empty when every promise holds; otherwise what broke.
std::string CheckEvidence(const EvidenceCase& c, const Files& files);

// The pieces, for a closer look when one fails.
std::string CheckPage(const EvidenceCase& c, std::string_view page);
std::string CheckFindingsCsv(const audit::Report& report, std::string_view csv);
std::string CheckSummary(const EvidenceCase& c, std::string_view json);
std::string CheckManifest(const EvidenceCase& c, const Files& files);

}  // namespace tallowmere::fuzz
