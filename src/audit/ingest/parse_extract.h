#pragma once

#include <string_view>

#include "audit/records.h"
#include "base/progress.h"
#include "base/result.h"

namespace tallowmere::audit {

// Reads the whole extract from memory in one pass; a damaged or incomplete
// export fails as a whole with a message naming the line and the column.
// Of the configuration only SystemTimezone is used. With a progress, its
// total is the size of bytes and it counts the bytes read, a mebibyte at a
// time; it must outlive the call.
base::Result<Extract> ParseExtract(std::string_view bytes, const Config& config,
                                   base::Progress* progress = nullptr);

}  // namespace tallowmere::audit
