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

// Git prints addresses as they were written; most are ASCII.
std::string lowerAddress(std::string_view s) {
  for (char c : s) {
    if (static_cast<unsigned char>(c) >= 0x80) return base::ToLower(s);
  }
  std::string out(s);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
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

bool asciiSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

// Parent ids are split at runs of white space. Git prints hex ids and
// blanks, so the ASCII case is taken directly; anything else goes through
// the full Unicode rule.
}  // namespace

std::vector<std::string_view> parentIds(std::string_view field) {
  for (char c : field) {
    if (static_cast<unsigned char>(c) >= 0x80) return base::SplitFields(field);
  }
  std::vector<std::string_view> parents;
  std::size_t i = 0;
  while (i < field.size()) {
    while (i < field.size() && asciiSpace(field[i])) ++i;
    const std::size_t start = i;
    while (i < field.size() && !asciiSpace(field[i])) ++i;
    if (i > start) parents.push_back(field.substr(start, i - start));
  }
  return parents;
}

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
      c.AuthorEmail = lowerAddress(header[1]);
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
