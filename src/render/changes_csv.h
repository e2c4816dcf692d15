#pragma once

#include <span>
#include <string_view>

#include "audit/records.h"
#include "render/out_file.h"

namespace tallowmere::render {

// changes.csv's header, which `sample` checks an evidence file against.
extern const std::span<const std::string_view> kChangesCsvHeader;

// changes.csv into its output file, front to back: the population of
// recorded changes, one row per change in the order of the page (each
// application's section in turn, its changes in event order), with findings.csv's
// quoting and formula guard. The commit columns are empty where the change has
// no last prior commit (always without a clone); finding_kinds names the kinds
// of the findings the change raised, in the order raised, separated by a
// space, and is empty when it raised none. Its owner finishes the file.
void ChangesCsv(const audit::Report& report, OutFile& to);

}  // namespace tallowmere::render
