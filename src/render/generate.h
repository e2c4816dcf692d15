#pragma once

#include <map>
#include <string>
#include <string_view>

#include "audit/records.h"
#include "base/progress.h"
#include "base/result.h"
#include "base/run_plan.h"
#include "render/manifest.h"
#include "render/output_sink.h"

namespace tallowmere::render {

// Makes report.html, findings.csv, summary.json, with the population also
// changes.csv, and manifest.json into the sink and publishes them: the one
// way the output files are made, whether to a new directory (a run), to
// memory (tests, fuzzing) or against an evidence directory (verify).
//
// The report's window is checked first, before the sink is opened: an
// invalid window ("invalid report window") leaves nothing anywhere. Then the
// sink is opened, the files are made front to back and finished in their
// fixed order, and the sink publishes them. The error is the first of these
// to fail; with several files failing, the first in their fixed order.
//
// Threads follow plan (base/run_plan.h): findings.csv and summary.json beside
// the page, the page's rows on this thread and another at once, changes.csv
// on a thread of its own; the files and the error are the same either way.
// report must not change until Generate returns. Each file is written by one
// thread at a time.
//
// With a progress, it counts the bytes of all the files as they are handed
// to the sink; their total is not known ahead. It must outlive the call.
base::Status Generate(const std::map<std::string, std::string>& metadata, const InputDigests& inputs,
                      std::string_view version, const audit::Report& report, std::string_view gitHead,
                      OutputSink& to, const base::RunPlan& plan = base::kRunPlan,
                      base::Progress* progress = nullptr, bool population = false);

}  // namespace tallowmere::render
