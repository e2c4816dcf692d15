#pragma once

#include <cstddef>

// How the process's memory is prepared for a large run.
namespace tallowmere::base::os {

// Prepares the heap for a run expected to hold about bytes at its peak.
//
// On a virtual machine the first touch of each 4 KiB page costs some 15 µs:
// a run that holds a gigabyte then spends seconds in the kernel on that alone,
// and more each time freed memory is handed back and taken again. On glibc
// this keeps every allocation, from every thread, in one heap that is never
// handed back, reserves bytes of it at once and asks for it to be backed by
// large pages where the system allows (transparent huge pages), so that the
// run touches few, large pages and reuses what it frees. Untouched parts of
// the reservation cost address space only.
//
// Call it before any second thread starts and before the large allocations;
// it only advises, so it has no failure, and where the platform offers
// nothing of the kind (Windows, other C libraries, sanitizer builds) it does
// nothing.
void ReserveHeap(std::size_t bytes);

}  // namespace tallowmere::base::os
