#include "audit/git/parse_history.h"

#include <cstring>

#include "audit/git/commit_time.h"
#include "base/quote.h"
#include "base/text.h"

namespace tallowmere::audit {

namespace {

// The output split at NUL bytes, read one field at a time: k NUL bytes make
// k + 1 fields, the last of which is whatever follows the final NUL.
class Fields {
 public:
  explicit Fields(std::string_view s) : p_(s.data()), end_(s.data() + s.size()) {}

  // The next field, or false when every field has been read. `last` tells
  // whether it is the final field of the output.
  bool next(std::string_view& field, bool& last) {
    if (done_) return false;
    const void* hit = std::memchr(p_, '\0', static_cast<std::size_t>(end_ - p_));
    if (hit == nullptr) {
      field = std::string_view(p_, static_cast<std::size_t>(end_ - p_));
      last = done_ = true;
      return true;
    }
    const char* nul = static_cast<const char*>(hit);
    field = std::string_view(p_, static_cast<std::size_t>(nul - p_));
    p_ = nul + 1;
    last = false;
    return true;
  }

 private:
  const char* p_;
  const char* end_;
  bool done_ = false;
};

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

// Parent ids are split at runs of white space, as any field is.
std::vector<std::string_view> parentIds(std::string_view field) { return base::SplitFields(field); }

base::Result<ParsedHistory> parseHistory(std::string_view output) {
  ParsedHistory history;
  Fields fields(output);
  std::string_view field;
  bool last = false;
  while (fields.next(field, last)) {
    if (field.empty()) {
      if (last) break;
      // The four header fields after the opening one; the fourth may end
      // the output.
      std::string_view header[4];
      for (std::string_view& h : header) {
        if (last || !fields.next(h, last)) return base::Fail("truncated local Git commit");
      }
      auto when = parseCommitTime(header[2]);
      if (!when) return base::Fail("local Git committer timestamp: " + when.error());
      Commit& c = history.commits.emplace_back();
      c.Hash = std::string(header[0]);
      c.AuthorEmail = base::ToLower(header[1]);
      c.Timestamp = *when;
      history.parents.push_back(header[3]);
      continue;
    }
    std::string_view path;
    if (history.commits.empty() || last || !fields.next(path, last)) {
      return base::Fail("invalid local Git path record");
    }
    std::string_view status = field;
    if (status.front() == '\n') status.remove_prefix(1);
    if (!acceptedStatus(status)) return base::Fail("unexpected local Git status " + base::Quote(status));
    history.commits.back().Paths.emplace_back(path);
  }
  return history;
}

}  // namespace tallowmere::audit
