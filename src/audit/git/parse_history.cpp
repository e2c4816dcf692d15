/*
 * Turns git log output into commits with a small state machine. Consume cuts off each field that a
 * NUL ends and passes it to field, where expect_ tells what it is. Header fields gather in
 * opening_ and date_ until header appends the commit, and later paths go to the last commit.
 * Finish passes on the remaining bytes and ends the parse.
 */
#include "audit/git/parse_history.h"

#include <cstring>

#include "audit/git/commit_time.h"
#include "base/quote.h"
#include "base/text.h"

namespace tallowmere::audit {

namespace {

// One letter exactly. R and C are left out: git writes them with a score, as in R100, and two
// paths, while the parser reads one path per status.
bool acceptedStatus(std::string_view status) {
  return status.size() == 1 && std::string_view("AMDTUXB").find(status[0]) != std::string_view::npos;
}

}  // namespace

// Parent ids are split at runs of white space, as any field is.
std::vector<std::string_view> parentIds(std::string_view field) { return base::SplitFields(field); }

HistoryParser::HistoryParser(std::vector<Commit>& commits, OnHeader onHeader)
    : commits_(commits), onHeader_(std::move(onHeader)) {}

// Within a commit, the bytes "M", NUL, "a.c", NUL, "D" give two fields and the result 6; the D is
// left for the caller to hand in again.
base::Result<std::size_t> HistoryParser::Consume(std::string_view bytes) {
  if (!error_.empty()) return base::Fail(error_);
  std::size_t used = 0;
  while (!done_) {
    const void* hit = std::memchr(bytes.data() + used, '\0', bytes.size() - used);
    if (hit == nullptr) break;
    const std::size_t nul = static_cast<std::size_t>(static_cast<const char*>(hit) - bytes.data());
    if (auto s = field(bytes.substr(used, nul - used), false); !s) {
      error_ = s.error();
      return std::move(s).takeError();
    }
    used = nul + 1;
  }
  return used;
}

base::Status HistoryParser::Finish(std::string_view last) {
  if (!error_.empty()) return base::Fail(error_);
  if (done_) return {};
  auto s = field(last, true);
  done_ = true;
  if (!s) error_ = s.error();
  return s;
}

// One field of the output; `last` for the one after the final NUL.
base::Status HistoryParser::field(std::string_view f, bool last) {
  switch (expect_) {
    case Expect::Record:
      if (f.empty()) {
        if (last) return {};  // the end of the output
        expect_ = Expect::HeaderField;
        headerFields_ = 0;
        return {};
      }
      // A status needs a commit to belong to and a path after it, so neither the first field nor
      // the final one can be a status.
      if (commits_.empty() || last) return base::Fail("invalid local Git path record");
      // Copied, because the path may come in a later call, when the bytes behind this view are
      // gone.
      status_.assign(f);
      expect_ = Expect::Path;
      return {};
    case Expect::HeaderField:
      // The id, the author address, the committer date and the parents; the
      // last may end the output, an earlier one may not.
      switch (headerFields_++) {
        case 0:
          opening_.Hash.assign(f);
          break;
        case 1:
          opening_.AuthorEmail = base::ToLower(f);
          break;
        case 2:
          date_.assign(f);
          break;
        default:
          expect_ = Expect::Record;
          return header(f);
      }
      if (last) return base::Fail("truncated local Git commit");
      return {};
    case Expect::Path: {
      expect_ = Expect::Record;
      std::string_view status = status_;
      // Never empty here, since an empty field opens a header instead. The first status of a
      // commit, "\nM", becomes "M".
      if (status.front() == '\n') status.remove_prefix(1);
      if (!acceptedStatus(status)) return base::Fail("unexpected local Git status " + base::Quote(status));
      commits_.back().Paths.emplace_back(f);
      return {};
    }
  }
  return {};
}

base::Status HistoryParser::header(std::string_view parents) {
  // Parsed before the commit is appended, so a bad date adds no commit to the list.
  auto when = parseCommitTime(date_);
  if (!when) return base::Fail("local Git committer timestamp: " + when.error());
  Commit& c = commits_.emplace_back();
  c.Hash = std::move(opening_.Hash);
  c.AuthorEmail = std::move(opening_.AuthorEmail);
  c.Timestamp = *when;
  opening_ = Commit{};
  // Called last, so that the callback finds the commit at the end of the list with its header
  // filled in.
  if (onHeader_) onHeader_(parents);
  return {};
}

base::Result<ParsedHistory> parseHistory(std::string_view output) {
  ParsedHistory history;
  HistoryParser parser(history.commits, [&](std::string_view parents) { history.parents.push_back(parents); });
  auto used = parser.Consume(output);
  if (!used) return std::move(used).takeError();
  // What follows the last NUL; for empty output this is an empty field, which gives a history
  // without commits.
  if (auto s = parser.Finish(output.substr(*used)); !s) return std::move(s).takeError();
  return history;
}

}  // namespace tallowmere::audit
