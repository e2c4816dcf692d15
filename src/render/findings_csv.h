#pragma once

#include <vector>

#include "audit/records.h"
#include "render/out_file.h"

namespace tallowmere::render {

// findings.csv into its output file, front to back: the header and one
// guarded row per finding, in the given order, every record ended by a single
// LF. Its owner finishes the file.
void FindingsCsv(const std::vector<audit::Finding>& findings, OutFile& to);

}  // namespace tallowmere::render
