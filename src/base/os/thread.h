#pragma once

// The calling thread's claim on the processor.
namespace tallowmere::base::os {

// From now on the calling thread gives way to work of normal priority when
// both want the processor; with a core to itself it runs at full speed. For
// work off the critical path of a run, such as parsing the extract while git,
// which the run then waits for, needs a core of its own (base/run_plan.h). The child
// processes the caller starts afterwards give way as well, on both platforms
// (Linux children inherit the thread's nice value; on Windows ChildProcess
// starts them in the below-normal priority class). Threads the caller starts
// inherit the lower priority on Linux and start at normal priority on
// Windows, which is why base::Deferred lowers each thread that gives way
// itself. There is no way back (an unprivileged Linux process may not raise a
// thread again) and no failure: where the system refuses, the thread runs on
// as it was.
void LowerThreadPriority();

}  // namespace tallowmere::base::os
