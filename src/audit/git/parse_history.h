#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "audit/records.h"
#include "base/result.h"

namespace tallowmere::audit {

// The commits of one history output, with each commit's parent field kept
// beside it (same index) for the merge step. The fields are views into the
// parsed output, which must outlive them.
struct ParsedHistory {
  std::vector<Commit> commits;
  std::vector<std::string_view> parents;
};

// The parent ids of a parent field: split at runs of white space, none for a
// root commit.
std::vector<std::string_view> parentIds(std::string_view field);

// Reads the output of
//   git log --name-status -z --format=%x00%H%x00%ae%x00%cI%x00%P ...
// Split at NUL, each commit is an empty field and four more (id, author
// address, committer date, parents), then any number of status and path
// pairs; the first status carries the line feed that ends the header.
// Merges come back with their first-parent paths, not yet reduced.
base::Result<ParsedHistory> parseHistory(std::string_view output);

}  // namespace tallowmere::audit
