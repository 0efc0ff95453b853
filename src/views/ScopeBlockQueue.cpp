#include "views/ScopeBlockQueue.h"

#include <algorithm>

namespace orvanta
{

ScopeBlockQueue::ScopeBlockQueue (int capacity)
    : indices (std::max (2, capacity)),
      records ((size_t) std::max (2, capacity))
{
}

void ScopeBlockQueue::noteInputBlock (int length, int accepted) noexcept
{
    // A held ghost whose block's position never came goes out before the next
    // block: it names a block without a record, so it is not drawn.
    publishHeldGhost();
    inputTaken += std::max (0, accepted);
    blockLength = std::max (0, length);
    blockAccepted = std::max (0, accepted);
    blockPending = true;
}

void ScopeBlockQueue::noteTransport (double ppqAtBlockEnd, bool playing, double loopLengthPpq, double loopStartPpq,
                                     double sampleRate) noexcept
{
    ScopeBlockRecord record;
    record.kind = ScopeBlockRecord::Kind::input;
    record.streamEnd = inputTaken;
    // A transport whose block never came (the processor could not deliver it)
    // still tells where the host is, but owns no samples.
    record.length = blockPending ? blockLength : 0;
    record.accepted = blockPending ? blockAccepted : 0;
    record.ppqAtBlockEnd = ppqAtBlockEnd;
    record.playing = playing;
    record.loopLengthPpq = loopLengthPpq;
    record.loopStartPpq = loopStartPpq;
    record.sampleRate = sampleRate;
    blockPending = false;
    publish (record);
    publishHeldGhost();
}

void ScopeBlockQueue::noteGhostBlock (int length, int accepted) noexcept
{
    ghostTaken += std::max (0, accepted);
    ScopeBlockRecord record;
    record.kind = ScopeBlockRecord::Kind::ghost;
    record.streamEnd = ghostTaken;
    record.inputEnd = inputTaken;
    record.length = std::max (0, length);
    record.accepted = std::max (0, accepted);
    // A ghost block that comes between its block's samples and its block's
    // position follows that block's record, so the reader always meets a
    // block before its ghost.
    publishHeldGhost();
    if (blockPending)
    {
        heldGhost = record;
        ghostHeld = true;
        return;
    }
    publish (record);
}

void ScopeBlockQueue::publishHeldGhost() noexcept
{
    if (! ghostHeld)
        return;
    ghostHeld = false;
    publish (heldGhost);
}

void ScopeBlockQueue::publish (const ScopeBlockRecord& record) noexcept
{
    int start1, size1, start2, size2;
    indices.prepareToWrite (1, start1, size1, start2, size2);
    if (size1 + size2 < 1)
    {
        lost = true;
        return;
    }
    auto& slot = records[(size_t) (size1 > 0 ? start1 : start2)];
    slot = record;
    slot.afterLoss = lost;
    lost = false;
    indices.finishedWrite (1);
}

const ScopeBlockRecord* ScopeBlockQueue::peek() const noexcept
{
    if (indices.getNumReady() < 1)
        return nullptr;
    // AbstractFifo's read position is only moved by finishedRead, so asking for
    // one record without finishing the read leaves it pending.
    int start1, size1, start2, size2;
    indices.prepareToRead (1, start1, size1, start2, size2);
    if (size1 + size2 < 1)
        return nullptr;
    return &records[(size_t) (size1 > 0 ? start1 : start2)];
}

void ScopeBlockQueue::pop() noexcept
{
    if (indices.getNumReady() >= 1)
        indices.finishedRead (1);
}

} // namespace orvanta
