#include "audit/analyze/commit_index.h"

#include <algorithm>
#include <unordered_map>

#include "audit/analyze/text_table.h"

namespace tallowmere::audit {

namespace {

bool sameKey(const std::string& key, std::string_view name, std::string_view type) {
  return key.size() == name.size() + type.size() && std::string_view(key).substr(0, name.size()) == name &&
         std::string_view(key).substr(name.size()) == type;
}

bool entryBefore(const CommitIndex::Entry& a, const CommitIndex::Entry& b) {
  if (a.seconds != b.seconds) return a.seconds < b.seconds;
  if (a.nanos != b.nanos) return a.nanos < b.nanos;
  return a.commit->Hash < b.commit->Hash;
}

}  // namespace

std::uint32_t CommitIndex::listOf(std::string_view name, std::string_view type, bool add) {
  if (add && (keys_.size() + 1) * 2 > slots_.size()) {
    std::vector<Slot> old = std::exchange(slots_, std::vector<Slot>(slots_.empty() ? 1024 : slots_.size() * 2));
    const std::size_t mask = slots_.size() - 1;
    for (const Slot& s : old) {
      if (s.list == kNone) continue;
      std::size_t i = static_cast<std::size_t>(s.hash) & mask;
      while (slots_[i].list != kNone) i = (i + 1) & mask;
      slots_[i] = s;
    }
  }
  if (slots_.empty()) return kNone;
  const std::uint64_t h = hashText(name, type);
  const std::size_t mask = slots_.size() - 1;
  std::size_t i = static_cast<std::size_t>(h) & mask;
  for (; slots_[i].list != kNone; i = (i + 1) & mask) {
    if (slots_[i].hash == h && sameKey(keys_[slots_[i].list], name, type)) return slots_[i].list;
  }
  if (!add) return kNone;
  const auto list = static_cast<std::uint32_t>(keys_.size());
  std::string key;
  key.reserve(name.size() + type.size());
  key.append(name).append(type);
  keys_.push_back(std::move(key));
  slots_[i] = Slot{h, list};
  return list;
}

CommitIndex::CommitIndex(const std::vector<Commit>& commits, const SourcePatterns& patterns) : commits_(commits) {
  // The same paths recur across a history; mapping each distinct path once
  // keeps the regular expressions off the hot path. Keys view into `commits`.
  std::unordered_map<std::string_view, std::uint32_t> byPath;
  // The commits of each list in the order met, gathered as (list, commit)
  // pairs and then laid out list by list.
  std::vector<std::pair<std::uint32_t, std::uint32_t>> pairs;
  std::vector<std::uint32_t> lastCommitOf;  // by list: the commit last added, to add each once
  for (std::size_t c = 0; c < commits.size(); ++c) {
    for (const std::string& path : commits[c].Paths) {
      auto [slot, fresh] = byPath.try_emplace(path, kNone);
      if (fresh) {
        const MappedSource mapped = mapSource(path, patterns);
        if (mapped.applied) slot->second = listOf(mapped.object.Name, mapped.object.Type, true);
      }
      const std::uint32_t list = slot->second;
      if (list == kNone) continue;
      if (list >= lastCommitOf.size()) lastCommitOf.resize(list + 1, kNone);
      if (lastCommitOf[list] == c) continue;
      lastCommitOf[list] = static_cast<std::uint32_t>(c);
      pairs.emplace_back(list, static_cast<std::uint32_t>(c));
    }
  }

  starts_.assign(keys_.size() + 1, 0);
  for (const auto& [list, c] : pairs) ++starts_[list + 1];
  for (std::size_t l = 0; l < keys_.size(); ++l) starts_[l + 1] += starts_[l];
  entries_.resize(pairs.size());
  std::vector<std::uint32_t> fill(starts_.begin(), starts_.end() - 1);
  for (const auto& [list, c] : pairs) {
    const Commit& commit = commits[c];
    entries_[fill[list]++] = Entry{commit.Timestamp.unixSeconds(), commit.Timestamp.nanos(), commit.AuthorAmbiguous, &commit};
  }
  for (std::size_t l = 0; l < keys_.size(); ++l) {
    std::stable_sort(entries_.begin() + starts_[l], entries_.begin() + starts_[l + 1], entryBefore);
  }
}

std::span<const CommitIndex::Entry> CommitIndex::commitsOf(std::string_view name, std::string_view type) const {
  if (slots_.empty()) return {};
  const std::uint64_t h = hashText(name, type);
  const std::size_t mask = slots_.size() - 1;
  for (std::size_t i = static_cast<std::size_t>(h) & mask; slots_[i].list != kNone; i = (i + 1) & mask) {
    const std::uint32_t list = slots_[i].list;
    if (slots_[i].hash == h && sameKey(keys_[list], name, type)) {
      return std::span<const Entry>(entries_).subspan(starts_[list], starts_[list + 1] - starts_[list]);
    }
  }
  return {};
}

const Commit* lastCommitBefore(std::span<const CommitIndex::Entry> commits, const Instant& at) {
  const CommitIndex::Entry* last = lastEntryBefore(commits, at);
  return last == nullptr ? nullptr : last->commit;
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
