#pragma once

#include <cstddef>
#include <map>
#include <string>
#include <string_view>

#include "audit/records.h"
#include "base/run_plan.h"
#include "render/out_file.h"
#include "render/report_window.h"

namespace tallowmere::render {

// Renders report.html into its output file, front to back: the page data
// (status, counts, timeline) and the seventeen-line page
// with the embedded style sheet. The file is not finished here: its owner
// finishes it. From plan.rowsForASecondThread rows of findings and changes
// on, the rows are cut into pieces of about plan.pagePieceBytes, rendered by
// this thread and a second one at once and written in order by whichever
// finished the next, plan.pagePiecesAhead of them held at most; the page is
// the same either way. report must not change until RenderPage returns.
void RenderPage(const audit::Report& report, const std::map<std::string, std::string>& metadata,
                std::string_view version, std::string_view inputHash, const ReportWindow& window, OutFile& to,
                const base::RunPlan& plan);

}  // namespace tallowmere::render
