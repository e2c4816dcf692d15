#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "audit/analyze/source_map.h"
#include "audit/records.h"

namespace tallowmere::audit {

// For every object key, the commits whose paths map to it, each once, ordered
// by committer instant and then hash. Holds pointers into the caller's commit
// list, which must outlive the index.
class CommitIndex {
 public:
  // The commit's instant is kept beside the pointer so that the search for
  // the last prior commit reads one small array instead of the commits.
  struct Entry {
    std::int64_t seconds;
    std::int32_t nanos;
    bool ambiguous;  // the commit's AuthorAmbiguous, read here without a visit
    const Commit* commit;
  };

  CommitIndex(const std::vector<Commit>& commits, const SourcePatterns& patterns);

  // The commits of the object with this name and type; empty when none.
  std::span<const Entry> commitsOf(std::string_view name, std::string_view type) const;

  // The commit list the index refers into.
  std::span<const Commit> commits() const { return commits_; }

 private:
  // Every lookup of a change goes through here, so the keys live in one
  // open-addressed table of small slots, and all lists in one array, rather
  // than in a node per key and a vector per list.
  struct Slot {
    std::uint64_t hash = 0;
    std::uint32_t list = kNone;
  };
  static constexpr std::uint32_t kNone = static_cast<std::uint32_t>(-1);

  std::uint32_t listOf(std::string_view name, std::string_view type, bool add);

  std::span<const Commit> commits_;
  std::vector<Slot> slots_;
  std::vector<std::string> keys_;      // by list
  std::vector<std::uint32_t> starts_;  // by list, plus the end of the last
  std::vector<Entry> entries_;
};

// The latest commit strictly before `at` (of several at one instant, the one
// with the greatest hash), or null.
const Commit* lastCommitBefore(std::span<const CommitIndex::Entry> commits, const Instant& at);
// The same, as the entry of that commit in the list.
const CommitIndex::Entry* lastEntryBefore(std::span<const CommitIndex::Entry> commits, const Instant& at);

}  // namespace tallowmere::audit
