#include <sstream>

#include "base/os/console.h"
#include "cli/run.h"

// The run writes its lines into memory; they reach the console through the
// operating-system module, which on Windows hands them over as UTF-16.
int main(int argc, char** argv) {
  std::ostringstream out;
  std::ostringstream err;
  const int status = tallowmere::cli::run(tallowmere::base::os::Arguments(argc, argv), out, err);
  tallowmere::base::os::WriteStdout(out.str());
  tallowmere::base::os::WriteStderr(err.str());
  return status;
}
