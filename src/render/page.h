#pragma once

#include <cstddef>
#include <map>
#include <string>
#include <string_view>

#include "audit/records.h"
#include "base/result.h"
#include "render/out_file.h"

namespace tallowmere::render {

// Below this many rows of findings and changes, the page is rendered on the
// one thread: a second thread would cost about what it saves.
inline constexpr std::size_t kRowsForASecondThread = 20000;

// Renders report.html: the page data (status, counts, timeline, audit-level
// flags) and the seventeen-line page with the embedded style sheet. From
// kRowsForASecondThread rows on, the rows of findings and changes are cut in
// two halves of about the same size of page, and the second is rendered on a
// second thread; the page is the same either way. report must not change
// until RenderPage returns.
base::Result<std::string> RenderPage(const audit::Report& report, const std::map<std::string, std::string>& metadata,
                                     std::string_view version, std::string_view inputHash, double windowSeconds);

// The same into an output file, which gets the page front to back. The file
// is not finished here: its owner finishes it.
base::Status RenderPage(const audit::Report& report, const std::map<std::string, std::string>& metadata,
                        std::string_view version, std::string_view inputHash, double windowSeconds, OutFile& to,
                        std::size_t rowsForASecondThread = kRowsForASecondThread);

// The same with the threshold given, so that tests can compare the two ways.
base::Result<std::string> RenderPage(const audit::Report& report, const std::map<std::string, std::string>& metadata,
                                     std::string_view version, std::string_view inputHash, double windowSeconds,
                                     std::size_t rowsForASecondThread);

}  // namespace tallowmere::render
