#pragma once

namespace orvanta::test
{

/** The test program's observer of reference buffers: counts the buffers alive
    and those destroyed while their thread was marked as the audio thread. The
    test main installs it before any test runs; the product never has one. */
struct ReferenceBufferProbe
{
    ReferenceBufferProbe() = delete;

    static void install() noexcept;
    /** How many buffers were ever destroyed on a thread marked as the audio
        thread. Anything but 0 is a fault. */
    static int getDestroyedOnAudioThreadCount() noexcept;
    /** Buffers that exist right now, in the whole process. */
    static int getLiveCount() noexcept;
};

} // namespace orvanta::test
