#include "render/report_window.h"

namespace tallowmere::render {

base::Result<ReportWindow> ReportWindow::Of(const audit::Report& report) {
  const audit::Interval& window = report.Coverage.Window;
  if (window.End <= window.Start) return base::Fail("invalid report window");
  // The nanosecond remainder of a positive duration lies in [0, 1 s), so its
  // whole seconds are the length truncated toward zero.
  return ReportWindow(window.End - window.Start);
}

}  // namespace tallowmere::render
