#pragma once

// The output files as a run makes them, through Generate, into memory.
#include <map>
#include <string>

#include "audit/records.h"
#include "base/result.h"
#include "base/run_plan.h"
#include "render/manifest.h"

namespace tallowmere::testing {

// What Generate was given beside the report.
struct Given {
  std::map<std::string, std::string> metadata;
  std::string version = "v";
  render::InputDigests inputs;
  std::string gitHead;
  base::RunPlan plan = base::kRunPlan;
};

// What Generate made.
struct Generated {
  base::Status status;
  std::map<std::string, std::string> files;  // by name; empty when it failed

  // One file's bytes; a test failure and "" when it is missing.
  std::string operator[](const std::string& name) const;
};

Generated GenerateInMemory(const audit::Report& report, const Given& given = {});

}  // namespace tallowmere::testing
