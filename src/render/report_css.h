#pragma once

#include <string_view>

namespace tallowmere::render {

// The report style sheet, compiled into the binary from report.css so that
// the page carries it and loads nothing.
std::string_view reportCss();

}  // namespace tallowmere::render
