/*
 * Reports buffer lifetimes and audio-thread spans to one process-wide observer, doing nothing more
 * than a pointer read when none is installed.
 */
#include "engine/ReferenceBuffer.h"

#include <atomic>

namespace orvanta
{

namespace
{
std::atomic<ReferenceBuffer::Observer*> installedObserver { nullptr };

ReferenceBuffer::Observer* currentObserver() noexcept
{
    return installedObserver.load (std::memory_order_acquire);
}
} // namespace

void ReferenceBuffer::setObserver (Observer* observer) noexcept
{
    // Pairs with the acquire in currentObserver(), so a thread that sees the pointer also sees the
    // observer's finished construction.
    installedObserver.store (observer, std::memory_order_release);
}

ReferenceBuffer::ReferenceBuffer()
{
    if (auto* observer = currentObserver())
        observer->bufferCreated();
}

ReferenceBuffer::~ReferenceBuffer()
{
    // Looked up afresh, so an observer installed late also hears of buffers whose creation it
    // missed.
    if (auto* observer = currentObserver())
        observer->bufferDestroyed();
}

// The observer is read once, so entering and leaving always pair up.
ReferenceBuffer::ScopedAudioThread::ScopedAudioThread() noexcept : observer (currentObserver())
{
    if (observer != nullptr)
        observer->audioThreadEntered();
}

ReferenceBuffer::ScopedAudioThread::~ScopedAudioThread()
{
    if (observer != nullptr)
        observer->audioThreadLeft();
}

} // namespace orvanta
