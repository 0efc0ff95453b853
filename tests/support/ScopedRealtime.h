#pragma once

#if ORVANTA_RTSAN
// The runtime's entry points that a [[clang::nonblocking]] function calls on
// entry and return; its public header does not declare them.
extern "C" void __rtsan_realtime_enter();
extern "C" void __rtsan_realtime_exit();
#endif

namespace orvanta::test
{

/** Marks the calling thread as a real-time audio thread for the object's
    lifetime. In the RealtimeSanitizer build (./test.sh --rtsan) an
    allocation, a lock or a blocking system call made inside ends the test
    with a report; in every other build it does nothing. Tests hold one around
    each call a host's audio thread would make. */
class ScopedRealtime
{
public:
#if ORVANTA_RTSAN
    ScopedRealtime() noexcept { __rtsan_realtime_enter(); }
    ~ScopedRealtime() { __rtsan_realtime_exit(); }
#else
    ScopedRealtime() noexcept = default;
#endif
    /** True in the RealtimeSanitizer build, where the scope is checked. */
    static constexpr bool isChecked() noexcept
    {
#if ORVANTA_RTSAN
        return true;
#else
        return false;
#endif
    }

    ScopedRealtime (const ScopedRealtime&) = delete;
    ScopedRealtime& operator= (const ScopedRealtime&) = delete;
};

} // namespace orvanta::test
