#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string_view>

#include "audit/records.h"
#include "base/progress.h"
#include "base/result.h"
#include "base/run_plan.h"

namespace tallowmere::audit {

// How a parse reports its way through the extract and shares it among
// threads.
struct ParseOptions {
  // Its total is the size of the bytes and it counts the bytes read, a
  // mebibyte at a time; it must outlive the call.
  base::Progress* progress = nullptr;
  // Each of those steps is told to it as well, as passed(from, offset): the
  // parse reads nothing in [from, offset) of the bytes again (the extract's
  // records hold copies of what they took), so that the caller may give that
  // memory back. From is where the part of the rows told of begins: 0, or,
  // with the rows parsed on two threads, the later part's first byte, where
  // the earlier part ends. Each part's offsets rise; the later part calls
  // from its own thread, at the same time as the earlier one.
  std::function<void(std::size_t from, std::size_t offset)> passed;
  // Extract size from which the rows are parsed in two parts at once, the
  // later one on a second thread at this priority (base::RunPlan's
  // bytesToSplitParse says why); the extract, the errors and the counts are
  // the same as from one thread.
  std::size_t bytesToSplit = SIZE_MAX;
  base::Priority priority = base::Priority::Normal;
};

// Reads the whole extract from memory in one pass; a damaged or incomplete
// export fails as a whole with a message naming the line and the column, the
// first such line of the file. Of the configuration only SystemTimezone is
// used.
base::Result<Extract> ParseExtract(std::string_view bytes, const Config& config, const ParseOptions& options = {});

}  // namespace tallowmere::audit
