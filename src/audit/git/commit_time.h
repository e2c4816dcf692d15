#pragma once

#include <string_view>

#include "base/instant.h"
#include "base/result.h"

namespace tallowmere::audit {

// Reads a committer date as Git's %cI prints it: RFC 3339 with seconds, an
// optional fraction and "Z" or a numeric offset. The instant keeps the offset
// so that it prints as Git wrote it. Errors read
// `parsing time "<text>" as RFC 3339` with the reason when a field is out of
// range.
base::Result<base::Instant> parseCommitTime(std::string_view text);

}  // namespace tallowmere::audit
