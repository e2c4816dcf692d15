#pragma once

#include <cstdint>

#include "audit/records.h"
#include "base/instant.h"
#include "base/result.h"

namespace tallowmere::render {

// The report's window, checked once: only a window of positive length can be
// rendered (the timeline divides by it), and that is the only way making the
// output files can fail. Each consumer reads the form it needs from the one
// value, so the forms cannot disagree.
class ReportWindow {
 public:
  // The window of the report, or "invalid report window" when it does not
  // end after it starts.
  static base::Result<ReportWindow> Of(const audit::Report& report);

  // The length in whole seconds, truncated toward zero: summary.json's
  // window_seconds. Exact for windows of any length.
  std::int64_t WholeSeconds() const { return length_.seconds; }
  // The length in seconds with its fraction: the timeline's divisor, always
  // positive and finite.
  double Seconds() const { return length_.Seconds(); }

 private:
  explicit ReportWindow(base::Duration length) : length_(length) {}

  base::Duration length_;  // positive
};

}  // namespace tallowmere::render
