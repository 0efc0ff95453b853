/*
 * Counts live reference buffers, and those destroyed on a thread marked as audio, through one
 * observer whose callbacks update process-wide counters that the getters read.
 */
#include "support/ReferenceBufferProbe.h"

#include "engine/ReferenceBuffer.h"

#include <atomic>

namespace orvanta::test
{

namespace
{
// A depth per thread instead of a flag: after two entries and one leave it is 1, so the thread
// still counts as audio.
thread_local int audioThreadDepth = 0;
std::atomic<int> destroyedOnAudioThread { 0 };
std::atomic<int> liveBuffers { 0 };

class Probe final : public ReferenceBuffer::Observer
{
public:
    void bufferCreated() noexcept override { liveBuffers.fetch_add (1); }

    void bufferDestroyed() noexcept override
    {
        liveBuffers.fetch_sub (1);
        if (audioThreadDepth > 0)
        {
            destroyedOnAudioThread.fetch_add (1);
            jassertfalse; // freeing audio memory here can block the host's audio thread
        }
    }

    void audioThreadEntered() noexcept override { ++audioThreadDepth; }
    void audioThreadLeft() noexcept override { --audioThreadDepth; }
};
} // namespace

void ReferenceBufferProbe::install() noexcept
{
    // Static, so the pointer handed over stays valid after this call returns.
    static Probe probe;
    ReferenceBuffer::setObserver (&probe);
}

int ReferenceBufferProbe::getDestroyedOnAudioThreadCount() noexcept
{
    return destroyedOnAudioThread.load();
}

int ReferenceBufferProbe::getLiveCount() noexcept
{
    return liveBuffers.load();
}

} // namespace orvanta::test
