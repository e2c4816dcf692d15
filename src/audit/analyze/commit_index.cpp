#include "audit/analyze/commit_index.h"

#include <algorithm>
#include <string_view>

namespace tallowmere::audit {

CommitIndex::CommitIndex(const std::vector<Commit>& commits, const SourcePatterns& patterns) {
  // The same paths recur across a history; mapping each distinct path once
  // keeps the regular expressions off the hot path. Keys view into `commits`.
  std::unordered_map<std::string_view, std::vector<const Commit*>*> byPath;
  for (const Commit& commit : commits) {
    for (const std::string& path : commit.Paths) {
      auto [slot, fresh] = byPath.try_emplace(path, nullptr);
      if (fresh) {
        const MappedSource mapped = mapSource(path, patterns);
        if (mapped.applied) slot->second = &lists_[objectKey(mapped.object)];
      }
      std::vector<const Commit*>* list = slot->second;
      if (list == nullptr) continue;
      // Commits are appended in order, so if this commit is already listed
      // under the key it is the last entry.
      if (!list->empty() && list->back() == &commit) continue;
      list->push_back(&commit);
    }
  }
  for (auto& [key, list] : lists_) {
    std::stable_sort(list.begin(), list.end(), [](const Commit* a, const Commit* b) {
      if (a->Timestamp != b->Timestamp) return a->Timestamp < b->Timestamp;
      return a->Hash < b->Hash;
    });
  }
}

std::span<const Commit* const> CommitIndex::commitsOf(const std::string& name, const std::string& type) const {
  key_.assign(name);
  key_.append(type);
  const auto it = lists_.find(key_);
  if (it == lists_.end()) return {};
  return it->second;
}

const Commit* lastCommitBefore(std::span<const Commit* const> commits, const Instant& at) {
  // A commit at the very instant of the change does not precede it.
  const auto firstNotBefore =
      std::partition_point(commits.begin(), commits.end(), [&](const Commit* c) { return c->Timestamp < at; });
  if (firstNotBefore == commits.begin()) return nullptr;
  return *(firstNotBefore - 1);
}

}  // namespace tallowmere::audit
