#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "audit/records.h"
#include "base/result.h"

namespace tallowmere::audit {

// The parent ids of a parent field: split at runs of white space, none for a
// root commit.
std::vector<std::string_view> parentIds(std::string_view field);

// Reads the output of
//   git log --name-status -z --format=%x00%H%x00%ae%x00%cI%x00%P ...
// Split at NUL, each commit is an empty field and four more (id, author
// address, committer date, parents), then any number of status and path
// pairs; the first status carries the line feed that ends the header.
// Merges come back with their first-parent paths, not yet reduced.
//
// The output may come in pieces of any size, as a child writes it: Consume
// reads the fields that a NUL ends and tells how many bytes it took; the
// caller keeps the rest and hands it in again, with more, next time. Finish
// reads the final field, the bytes after the last NUL. The first fault, in
// output order, fails the call that meets it and every later one, with the
// message it would give for the output read whole.
//
// Commits are appended to the list the parser is given, which must outlive
// it and which no one else changes meanwhile. Each time a commit's header is
// read, `onHeader` is called with the commit's parent field; the commit is
// then the list's last one, and it is complete once the next header comes or
// Finish returns. The field is a view into the bytes of that call.
class HistoryParser {
 public:
  using OnHeader = std::function<void(std::string_view parents)>;
  HistoryParser(std::vector<Commit>& commits, OnHeader onHeader);

  base::Result<std::size_t> Consume(std::string_view bytes);
  base::Status Finish(std::string_view last);

 private:
  enum class Expect { Record, HeaderField, Path };
  base::Status field(std::string_view f, bool last);
  base::Status header(std::string_view parents);

  std::vector<Commit>& commits_;
  OnHeader onHeader_;
  Expect expect_ = Expect::Record;
  int headerFields_ = 0;      // header fields read of the commit being opened
  Commit opening_;            // that commit, while its header is read
  std::string date_;          // its committer date, read after its parents
  std::string status_;        // a status whose path is still to come
  std::string error_;         // the first fault, once met
  bool done_ = false;
};

// The commits of one whole history output, with each commit's parent field
// kept beside it (same index) for the merge step. The fields are views into
// the parsed output, which must outlive them.
struct ParsedHistory {
  std::vector<Commit> commits;
  std::vector<std::string_view> parents;
};

base::Result<ParsedHistory> parseHistory(std::string_view output);

}  // namespace tallowmere::audit
