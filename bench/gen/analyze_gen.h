#pragma once

#include <cstddef>
#include <vector>

#include "audit/records.h"

namespace tallowmere::bench {

struct AnalyzeShape {
  std::size_t events = 1'000'000;
  std::size_t objects = 10'000;
  std::size_t applications = 5;
  std::size_t commits = 100'000;
  std::size_t pathsPerCommit = 10;
  std::size_t merges = 5'000;
  std::size_t receivers = 100;
  unsigned seed = 20250301;
};

// Records as the readers would produce them, built in memory: a 30-day window
// in Europe/Paris, events in journal order spread over the receivers, a year
// of history in Git's newest-first order, and a workload mix of deployments,
// developers, approvers, unknown profiles and changes outside production.
struct AnalyzeInputs {
  audit::Config config;
  audit::Extract extract;
  std::vector<audit::Commit> commits;
};

AnalyzeInputs GenerateAnalyzeInputs(const AnalyzeShape& shape);

}  // namespace tallowmere::bench
