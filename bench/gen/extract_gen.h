#pragma once

// Large valid extracts for benchmarks: events of every entry type spread over
// one day, consecutive receivers covering it, the audit system values, object
// auditing rows and inventory counts that match them, and the metadata.
#include <cstddef>
#include <cstdint>
#include <string>

#include "audit/records.h"

namespace tallowmere::bench {

struct ExtractGenOptions {
  std::size_t events = 100000;
  // Local timestamps are written for 2025-01-15, a day without clock changes
  // in the common zones, so any zone name may be chosen.
  std::string zone = "Europe/Paris";
  char delimiter = ',';
  std::size_t objectsPerLibrary = 500;
  std::size_t receivers = 24;
  bool crlf = false;
  std::uint64_t seed = 1;
};

std::string GenerateExtract(const ExtractGenOptions& options);

// A configuration that matches the generated extract: its zone, the three
// production libraries in two applications, people and service profiles.
audit::Config GeneratedExtractConfig(const ExtractGenOptions& options);

}  // namespace tallowmere::bench
