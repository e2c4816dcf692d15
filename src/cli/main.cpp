#include <sstream>

#include "base/os/console.h"
#include "base/os/interrupt.h"
#include "cli/run.h"

// The run writes its lines into memory; they reach the console through the
// operating-system module, which on Windows hands them over as UTF-16. An
// interrupt is handled from the start (before any thread exists), and the
// failure it may have caused in the run is never printed: the interrupt's
// own line is.
int main(int argc, char** argv) {
  tallowmere::base::os::HandleInterrupts();
  std::ostringstream out;
  std::ostringstream err;
  const int status = tallowmere::cli::run(tallowmere::base::os::Arguments(argc, argv), out, err);
  tallowmere::base::os::SettleInterrupt();
  tallowmere::base::os::WriteStdout(out.str());
  tallowmere::base::os::WriteStderr(err.str());
  return status;
}
