#pragma once

// The calling thread's claim on the processor.
namespace tallowmere::base::os {

// From now on the calling thread gives way to work of normal priority when
// both want the processor; with a core to itself it runs as fast as before.
// For work off the critical path of a run, such as parsing the extract while
// git, which the run then waits for, needs a core of its own. On Linux the
// threads and child processes the caller starts afterwards inherit the lower
// priority; on Windows they start at normal priority. There is no way back
// and no failure: where the system refuses, the thread runs on as it was.
void LowerThreadPriority();

}  // namespace tallowmere::base::os
