#pragma once

#include <ostream>
#include <string>

#include "base/run_plan.h"
#include "cli/options.h"
#include "cli/stages.h"

// The commands, each given its parsed options and the run's two streams,
// returning the exit status; those that analyse follow `plan`. Internal to
// the driver.
namespace tallowmere::cli {

inline constexpr int kOk = 0;
inline constexpr int kFailed = 2;

// Messages carry input text as it stands; the console still gets one line.
// Returns kFailed.
int FailWith(std::ostream& err, const std::string& line);

// Analyses the inputs and publishes the output directory at --out.
int Report(const Options& opts, std::ostream& out, std::ostream& err, StageTable& stages,
           const base::RunPlan& plan);

// Analyses the inputs again and compares what they make with the evidence
// directory at --evidence; writes nothing anywhere.
int Verify(const Options& opts, std::ostream& out, std::ostream& err, StageTable& stages,
           const base::RunPlan& plan);

// Draws a sample from the changes.csv of the evidence directory at
// --evidence, checked against its manifest, and publishes it at --out.
int Sample(const Options& opts, std::ostream& out, std::ostream& err);

}  // namespace tallowmere::cli
