#include "audit/analyze/commit_index.h"

#include <algorithm>
#include <unordered_map>

namespace tallowmere::audit {

namespace {

// The list of a path that maps to no object.
constexpr std::uint32_t kNone = static_cast<std::uint32_t>(-1);

bool entryBefore(const CommitIndex::Entry& a, const CommitIndex::Entry& b) {
  if (a.seconds != b.seconds) return a.seconds < b.seconds;
  if (a.nanos != b.nanos) return a.nanos < b.nanos;
  return a.commit->Hash < b.commit->Hash;
}

}  // namespace

CommitIndex::CommitIndex(const std::vector<Commit>& commits, const SourcePatterns& patterns) : commits_(commits) {
  // The same paths recur across a history; mapping each distinct path once
  // keeps the regular expressions off the hot path. Keys view into `commits`.
  std::unordered_map<std::string_view, std::uint32_t> byPath;
  // The commits of each list in the order met, gathered as (list, commit)
  // pairs and then laid out list by list.
  std::vector<std::pair<std::uint32_t, std::uint32_t>> pairs;
  std::vector<std::uint32_t> lastCommitOf;  // by list: the commit last added, to add each once
  std::uint32_t lists = 0;
  for (std::size_t c = 0; c < commits.size(); ++c) {
    for (const std::string& path : commits[c].Paths) {
      auto [slot, fresh] = byPath.try_emplace(path, kNone);
      if (fresh) {
        const MappedSource mapped = mapSource(path, patterns);
        if (mapped.applied) {
          const std::uint32_t* known = lists_.find(mapped.object.Name, mapped.object.Type);
          slot->second = known ? *known : (lists_[mapped.object.Name + mapped.object.Type] = lists++);
        }
      }
      const std::uint32_t list = slot->second;
      if (list == kNone) continue;
      if (list >= lastCommitOf.size()) lastCommitOf.resize(list + 1, kNone);
      if (lastCommitOf[list] == c) continue;
      lastCommitOf[list] = static_cast<std::uint32_t>(c);
      pairs.emplace_back(list, static_cast<std::uint32_t>(c));
    }
  }

  starts_.assign(lists + 1, 0);
  for (const auto& [list, c] : pairs) ++starts_[list + 1];
  for (std::size_t l = 0; l < lists; ++l) starts_[l + 1] += starts_[l];
  entries_.resize(pairs.size());
  std::vector<std::uint32_t> fill(starts_.begin(), starts_.end() - 1);
  for (const auto& [list, c] : pairs) {
    const Commit& commit = commits[c];
    entries_[fill[list]++] = Entry{commit.Timestamp.unixSeconds(), commit.Timestamp.nanos(), commit.AuthorAmbiguous, &commit};
  }
  for (std::size_t l = 0; l < lists; ++l) {
    std::stable_sort(entries_.begin() + starts_[l], entries_.begin() + starts_[l + 1], entryBefore);
  }
}

std::span<const CommitIndex::Entry> CommitIndex::commitsOf(std::string_view name, std::string_view type) const {
  const std::uint32_t* list = lists_.find(name, type);
  if (list == nullptr) return {};
  return std::span<const Entry>(entries_).subspan(starts_[*list], starts_[*list + 1] - starts_[*list]);
}

const CommitIndex::Entry* lastEntryBefore(std::span<const CommitIndex::Entry> commits, const Instant& at) {
  const std::int64_t seconds = at.unixSeconds();
  const std::int32_t nanos = at.nanos();
  // A commit at the very instant of the change does not precede it.
  const auto before = [&](const CommitIndex::Entry& c) {
    return c.seconds < seconds || (c.seconds == seconds && c.nanos < nanos);
  };
  // Changes mostly fall after most of an object's history, so the search
  // gallops back from the newest commit to bracket the answer, then bisects
  // the bracket: the few entries it reads lie together, and the count is the
  // one a plain bisection of the whole list gives.
  std::size_t hi = commits.size();  // every entry from hi on is not before
  std::size_t step = 1;
  while (hi > 0) {
    const std::size_t probe = hi >= step ? hi - step : 0;
    if (before(commits[probe])) {
      const auto first = std::partition_point(commits.begin() + static_cast<std::ptrdiff_t>(probe) + 1,
                                              commits.begin() + static_cast<std::ptrdiff_t>(hi), before);
      return &*(first - 1);
    }
    hi = probe;
    step *= 2;
  }
  return nullptr;
}

}  // namespace tallowmere::audit
