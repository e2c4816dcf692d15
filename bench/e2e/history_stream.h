#pragma once

// A Git history as a `git fast-import` stream, so that a clone of tens of
// thousands of commits is built in seconds: an initial import of the source
// files, then commits of one to three files each by a few dozen authors with
// fixed dates, and now and then a topic branch merged back, every second
// merge with a conflict resolution of its own.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace tallowmere::bench::e2e {

struct HistoryOptions {
  std::size_t commits = 1000;        // all commits, topic commits and merges included
  std::size_t mergeEvery = 2000;     // a topic round after this many commits
  std::vector<std::string> sources;  // paths that the source mapping maps
  std::int64_t firstEpoch = 1704067200;  // 2024-01-01T00:00:00Z
  std::int64_t lastEpoch = 1736942400;   // 2025-01-15T12:00:00Z, inside the generated window
  std::uint64_t seed = 7;
};

struct History {
  std::string stream;
  std::size_t commits = 0;
  std::size_t merges = 0;
};

History HistoryStream(const HistoryOptions& options);

}  // namespace tallowmere::bench::e2e
