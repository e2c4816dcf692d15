#pragma once

#include <cstddef>
#include <functional>
#include <string_view>

#include "audit/records.h"
#include "base/progress.h"
#include "base/result.h"

namespace tallowmere::audit {

// Reads the whole extract from memory in one pass; a damaged or incomplete
// export fails as a whole with a message naming the line and the column.
// Of the configuration only SystemTimezone is used. With a progress, its
// total is the size of bytes and it counts the bytes read, a mebibyte at a
// time; it must outlive the call. With passed, each of those steps is told
// to it as well, as the offset into bytes below which the parse reads
// nothing again (the extract's records hold copies of what they took), so
// that the caller may give that memory back.
base::Result<Extract> ParseExtract(std::string_view bytes, const Config& config,
                                   base::Progress* progress = nullptr,
                                   const std::function<void(std::size_t offset)>& passed = {});

}  // namespace tallowmere::audit
