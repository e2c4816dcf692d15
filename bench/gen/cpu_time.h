#pragma once

#include <sys/resource.h>

namespace tallowmere::bench {

// User and system seconds of this process and of its waited-for children
// (git): on a shared machine wall time swings with the load, the work done
// does not.
inline double CpuSecondsWithChildren() {
  double total = 0;
  for (int who : {RUSAGE_SELF, RUSAGE_CHILDREN}) {
    rusage u{};
    ::getrusage(who, &u);
    total += static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
             static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
  }
  return total;
}

}  // namespace tallowmere::bench
