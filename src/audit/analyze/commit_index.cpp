#include "audit/analyze/commit_index.h"

#include <algorithm>
#include <string_view>

namespace tallowmere::audit {

CommitIndex::CommitIndex(const std::vector<Commit>& commits, const SourcePatterns& patterns) {
  // The same paths recur across a history; mapping each distinct path once
  // keeps the regular expressions off the hot path. Keys view into `commits`.
  std::unordered_map<std::string_view, std::vector<Entry>*> byPath;
  for (const Commit& commit : commits) {
    for (const std::string& path : commit.Paths) {
      auto [slot, fresh] = byPath.try_emplace(path, nullptr);
      if (fresh) {
        const MappedSource mapped = mapSource(path, patterns);
        if (mapped.applied) slot->second = &lists_[objectKey(mapped.object)];
      }
      std::vector<Entry>* list = slot->second;
      if (list == nullptr) continue;
      // Commits are appended in order, so if this commit is already listed
      // under the key it is the last entry.
      if (!list->empty() && list->back().commit == &commit) continue;
      list->push_back({commit.Timestamp.unixSeconds(), commit.Timestamp.nanos(), &commit});
    }
  }
  for (auto& [key, list] : lists_) {
    std::stable_sort(list.begin(), list.end(), [](const Entry& a, const Entry& b) {
      if (a.seconds != b.seconds) return a.seconds < b.seconds;
      if (a.nanos != b.nanos) return a.nanos < b.nanos;
      return a.commit->Hash < b.commit->Hash;
    });
  }
}

std::span<const CommitIndex::Entry> CommitIndex::commitsOf(const std::string& name, const std::string& type) const {
  key_.assign(name);
  key_.append(type);
  const auto it = lists_.find(key_);
  if (it == lists_.end()) return {};
  return it->second;
}

const Commit* lastCommitBefore(std::span<const CommitIndex::Entry> commits, const Instant& at) {
  const std::int64_t seconds = at.unixSeconds();
  const std::int32_t nanos = at.nanos();
  // A commit at the very instant of the change does not precede it.
  const auto firstNotBefore = std::partition_point(commits.begin(), commits.end(), [&](const CommitIndex::Entry& c) {
    return c.seconds < seconds || (c.seconds == seconds && c.nanos < nanos);
  });
  if (firstNotBefore == commits.begin()) return nullptr;
  return (firstNotBefore - 1)->commit;
}

}  // namespace tallowmere::audit
