#pragma once

// Helpers for end-to-end tests: drive cli::run with real files in a fresh
// temporary directory (TempDir; files.h reads and writes them).
#include <string>
#include <vector>

#include "support/files.h"
#include "support/temp_dir.h"

namespace tallowmere::testing {

struct RunResult {
  int status = -1;
  std::string out;
  std::string err;
};

// Calls cli::run with args (after the program name), capturing both streams.
RunResult RunCli(const std::vector<std::string>& args);

}  // namespace tallowmere::testing
