#include "failing_allocation.h"

#include <cstdlib>
#include <new>

// The aligned forms are left alone: they pair with their own delete, which stays the runtime's.

namespace {

thread_local unsigned long countdown = 0;
thread_local bool failed = false;

// True when this allocation is the one chosen to fail.
bool chosen()
{
    if (countdown == 0 || --countdown != 0)
        return false;
    failed = true;
    return true;
}

// Out of line, to stop at in a debugger.
[[noreturn]] __attribute__((noinline)) void runOutOfMemory()
{
    throw std::bad_alloc();
}

void* allocate(std::size_t size)
{
    if (chosen())
        runOutOfMemory();
    if (void* p = std::malloc(size ? size : 1))
        return p;
    throw std::bad_alloc();
}

void* allocateOrNull(std::size_t size) noexcept
{
    return chosen() ? nullptr : std::malloc(size ? size : 1);
}

} // namespace

void failAllocation(unsigned long n)
{
    failed = false;
    countdown = n;
}

bool stopFailingAllocations()
{
    countdown = 0;
    return failed;
}

void* operator new(std::size_t size) { return allocate(size); }
void* operator new[](std::size_t size) { return allocate(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return allocateOrNull(size); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return allocateOrNull(size); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }
