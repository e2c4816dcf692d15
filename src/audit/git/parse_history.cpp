#include "audit/git/parse_history.h"

#include <cstring>

#include "audit/git/commit_time.h"
#include "base/quote.h"
#include "base/text.h"

namespace tallowmere::audit {

namespace {

std::vector<std::string_view> splitAtNul(std::string_view s) {
  std::vector<std::string_view> fields;
  fields.reserve(s.size() / 24 + 1);
  const char* p = s.data();
  const char* end = p + s.size();
  for (;;) {
    const void* hit = std::memchr(p, '\0', static_cast<std::size_t>(end - p));
    if (hit == nullptr) {
      fields.emplace_back(p, static_cast<std::size_t>(end - p));
      return fields;
    }
    const char* nul = static_cast<const char*>(hit);
    fields.emplace_back(p, static_cast<std::size_t>(nul - p));
    p = nul + 1;
  }
}

bool acceptedStatus(std::string_view status) {
  if (status.size() != 1) return false;
  switch (status[0]) {
    case 'A':
    case 'M':
    case 'D':
    case 'T':
    case 'U':
    case 'X':
    case 'B':
      return true;
    default:
      return false;
  }
}

}  // namespace

base::Result<ParsedHistory> parseHistory(std::string_view output) {
  const std::vector<std::string_view> fields = splitAtNul(output);
  ParsedHistory history;
  const std::size_t n = fields.size();
  std::size_t i = 0;
  while (i < n) {
    if (fields[i].empty()) {
      if (i == n - 1) break;
      if (n - 1 - i < 4) return base::Fail("truncated local Git commit");
      auto when = parseCommitTime(fields[i + 3]);
      if (!when) return base::Fail("local Git committer timestamp: " + when.error());
      Commit& c = history.commits.emplace_back();
      c.Hash = std::string(fields[i + 1]);
      c.AuthorEmail = base::ToLower(fields[i + 2]);
      c.Timestamp = *when;
      std::vector<std::string>& parents = history.parents.emplace_back();
      for (std::string_view p : base::SplitFields(fields[i + 4])) parents.emplace_back(p);
      i += 5;
      continue;
    }
    if (history.commits.empty() || i == n - 1) return base::Fail("invalid local Git path record");
    std::string_view status = fields[i];
    if (status.front() == '\n') status.remove_prefix(1);
    if (!acceptedStatus(status)) return base::Fail("unexpected local Git status " + base::Quote(status));
    history.commits.back().Paths.emplace_back(fields[i + 1]);
    i += 2;
  }
  return history;
}

}  // namespace tallowmere::audit
