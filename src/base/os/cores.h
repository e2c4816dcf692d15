#pragma once

// The processors this process may run on.
namespace tallowmere::base::os {

// How many processors the process may run on: its affinity (what
// `taskset`, a container's CPU set or a job object leaves it), not the
// machine's count. At least 1; where the system cannot tell, 1.
unsigned UsableCores();

}  // namespace tallowmere::base::os
