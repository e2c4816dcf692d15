#include <optional>
#include <sstream>

#include "base/os/console.h"
#include "base/os/interrupt.h"
#include "cli/progress_line.h"
#include "cli/run.h"
#include "cli/stages.h"

// The run writes its lines into memory; they reach the console through the
// operating-system module, which on Windows hands them over as UTF-16. An
// interrupt is handled from the start (before any thread exists), and the
// failure it may have caused in the run is never printed: the interrupt's
// own line is. Only a terminal on standard error shows the run's progress,
// and the line is cleared before the run's own lines; anywhere else
// standard error carries those lines alone. What the run analysed is not
// freed: the process ends right after it.
int main(int argc, char** argv) {
  namespace os = tallowmere::base::os;
  os::HandleInterrupts();
  tallowmere::cli::LeaveMemoryToProcessEnd();
  std::ostringstream out;
  std::ostringstream err;
  int status = 0;
  {
    tallowmere::cli::StageTable stages;
    std::optional<tallowmere::cli::ProgressLine> line;
    if (const unsigned width = os::StderrTerminalWidth(); width > 0) line.emplace(width, stages);
    status = tallowmere::cli::run(os::Arguments(argc, argv), out, err, stages);
  }
  os::SettleInterrupt();
  os::WriteStdout(out.str());
  os::WriteStderr(err.str());
  return status;
}
