#pragma once

#include <span>
#include <string>
#include <string_view>

// The CSV rules of the evidence files (findings.csv, changes.csv): fields
// separated by commas, every record ended by a single LF, and every cell of
// a data row behind the spreadsheet formula guard. A field is quoted when it
// holds a comma, quote, LF or CR, when it begins with white space, or when it
// is exactly "\." (a line some database loaders read as end of data); empty
// stays empty. The guard puts an apostrophe in front of a cell whose first
// byte is = + - @ or tab.
namespace tallowmere::render {

// Appends the header record: the names as fields, unguarded.
void AppendCsvHeader(std::string& out, std::span<const std::string_view> names);

// Appends one cell of a data row, guarded, then quoted as a whole where it
// needs it, followed by a comma, or by the record's LF when it is the last.
void AppendCsvCell(std::string& out, std::string_view cell, bool last);

}  // namespace tallowmere::render
