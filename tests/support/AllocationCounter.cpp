/*
 * Counts the heap calls a thread makes while it is armed, by replacing the malloc family for the
 * whole process. Each replacement adds to the calling thread's counters if armed, then forwards to
 * glibc. Arming does not clear the counts and disarming keeps them, so reset them first and read
 * them during or after the armed scope.
 */
#include "support/AllocationCounter.h"

#include <cstdlib>

namespace
{
// Per thread, so other threads' allocations never show up in a test's counts.
thread_local bool armed = false;
thread_local std::size_t allocations = 0;
thread_local std::size_t frees = 0;
} // namespace

namespace orvanta::test
{

AllocationCounter::ScopedArm::ScopedArm() noexcept
{
    armed = true;
}

AllocationCounter::ScopedArm::~ScopedArm()
{
    armed = false;
}

std::size_t AllocationCounter::getAllocationCount() noexcept
{
    return allocations;
}

std::size_t AllocationCounter::getFreeCount() noexcept
{
    return frees;
}

void AllocationCounter::resetCounts() noexcept
{
    allocations = 0;
    frees = 0;
}

#if ORVANTA_ALLOCATION_COUNTER
bool AllocationCounter::isAvailable() noexcept
{
    return true;
}
#else
bool AllocationCounter::isAvailable() noexcept
{
    return false;
}
#endif

} // namespace orvanta::test

#if ORVANTA_ALLOCATION_COUNTER
// Interposes glibc's allocator for the whole test process and forwards to its
// internal entry points. operator new ends in malloc, so it is counted too.
extern "C"
{
    void* __libc_malloc (std::size_t);
    void* __libc_calloc (std::size_t, std::size_t);
    void* __libc_realloc (void*, std::size_t);
    void __libc_free (void*);
    void* __libc_memalign (std::size_t, std::size_t);

    void* malloc (std::size_t size)
    {
        if (armed)
            ++allocations;
        return __libc_malloc (size);
    }

    void* calloc (std::size_t n, std::size_t size)
    {
        if (armed)
            ++allocations;
        return __libc_calloc (n, size);
    }

    void* realloc (void* p, std::size_t size)
    {
        // A realloc counts as one allocation and no free, even if the block moves.
        if (armed)
            ++allocations;
        return __libc_realloc (p, size);
    }

    void free (void* p)
    {
        // Freeing null releases nothing, so it is not counted.
        if (armed && p != nullptr)
            ++frees;
        __libc_free (p);
    }

    void* aligned_alloc (std::size_t alignment, std::size_t size)
    {
        if (armed)
            ++allocations;
        return __libc_memalign (alignment, size);
    }

    void* memalign (std::size_t alignment, std::size_t size)
    {
        if (armed)
            ++allocations;
        return __libc_memalign (alignment, size);
    }

    int posix_memalign (void** result, std::size_t alignment, std::size_t size)
    {
        // Counted before the checks, so a refused or failed request counts too.
        if (armed)
            ++allocations;
        // With 8-byte pointers, 4 fails the first test; 24 passes it but fails the second, as 24 &
        // 23 is 16.
        if (alignment % sizeof (void*) != 0 || (alignment & (alignment - 1)) != 0)
            return 22; // EINVAL
        void* p = __libc_memalign (alignment, size);
        // Errors are returned, and *result stays untouched.
        if (p == nullptr)
            return 12; // ENOMEM
        *result = p;
        return 0;
    }
}
#endif
