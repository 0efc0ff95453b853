#pragma once

#include <cstddef>

namespace orvanta::test
{

/** Counts heap allocations made by the calling thread while armed. Counts the
    whole malloc family (HeapBlock uses malloc directly, so counting operator
    new alone would miss it). Only available without sanitizers. */
class AllocationCounter
{
public:
    /** True when the malloc interposer is compiled into this test binary. */
    static bool isAvailable() noexcept;

    /** Arms counting on this thread for the lifetime of the object. */
    class ScopedArm
    {
    public:
        ScopedArm() noexcept;
        ~ScopedArm();
        ScopedArm (const ScopedArm&) = delete;
        ScopedArm& operator= (const ScopedArm&) = delete;
    };

    /** Allocations (and reallocations) counted on this thread so far. */
    static std::size_t getAllocationCount() noexcept;
    /** Frees counted on this thread so far. */
    static std::size_t getFreeCount() noexcept;
    static void resetCounts() noexcept;
};

} // namespace orvanta::test
