#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "audit/records.h"
#include "render/out_file.h"

namespace tallowmere::render {

// One CSV field as it reaches the file: quoted when it holds a comma, quote,
// LF or CR, when it begins with white space, or when it is exactly "\." (a
// line some database loaders read as end of data); empty stays empty.
std::string CsvField(std::string_view field);

// A cell of a finding row with the spreadsheet formula guard applied: a cell
// whose first byte is = + - @ or tab gets an apostrophe in front.
std::string GuardCell(std::string_view cell);

// findings.csv into its output file, front to back: the header and one
// guarded row per finding, in the given order, every record ended by a single
// LF. Its owner finishes the file.
void FindingsCsv(const std::vector<audit::Finding>& findings, OutFile& to);

}  // namespace tallowmere::render
