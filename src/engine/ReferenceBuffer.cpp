#include "engine/ReferenceBuffer.h"

#include <atomic>

namespace orvanta
{

namespace
{
thread_local int audioThreadDepth = 0;
std::atomic<int> destroyedOnAudioThread { 0 };
std::atomic<int> liveBuffers { 0 };
} // namespace

ReferenceBuffer::ReferenceBuffer()
{
    liveBuffers.fetch_add (1);
}

ReferenceBuffer::~ReferenceBuffer()
{
    liveBuffers.fetch_sub (1);
    if (audioThreadDepth > 0)
    {
        destroyedOnAudioThread.fetch_add (1);
        jassertfalse; // freeing audio memory here can block the host's audio thread
    }
}

ReferenceBuffer::ScopedAudioThread::ScopedAudioThread() noexcept
{
    ++audioThreadDepth;
}

ReferenceBuffer::ScopedAudioThread::~ScopedAudioThread()
{
    --audioThreadDepth;
}

int ReferenceBuffer::getDestroyedOnAudioThreadCount() noexcept
{
    return destroyedOnAudioThread.load();
}

int ReferenceBuffer::getLiveCount() noexcept
{
    return liveBuffers.load();
}

} // namespace orvanta
