#pragma once

#include <string>

namespace tallowmere::render {

// The shortest decimal that reads back as the same double, in the "%v" style
// of general formatting: plain digits without a trailing ".0" (20 -> "20"),
// and exponent form with a signed exponent of at least two digits when the
// magnitude is below 1e-4 or at least 1e6 (5e-05, 1e+06).
std::string FormatShortest(double v);

}  // namespace tallowmere::render
