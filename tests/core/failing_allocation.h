#ifndef FAILING_ALLOCATION_H
#define FAILING_ALLOCATION_H

// Fault injection for allocations: the test executable that links failing_allocation.cpp replaces
// operator new and delete (the plain and nothrow forms, also for the libraries it loads), so that a
// chosen allocation of the calling thread fails as if memory had run out.

// From now on, the `n`-th allocation through operator new on this thread (1: the next) fails, once:
// with std::bad_alloc, or null for the nothrow forms.
void failAllocation(unsigned long n);
// Stops counting; true when the chosen allocation did fail.
bool stopFailingAllocations();

#endif
