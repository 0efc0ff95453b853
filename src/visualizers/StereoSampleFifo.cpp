/*
 * Carries stereo samples from one thread to another through two buffers that share one
 * juce::AbstractFifo, so a single pair of indices describes both channels. push fills the buffers,
 * and readIntoHistory later empties them into two history rings that share one write position.
 * discardPending frees the same space without copying.
 */
#include "visualizers/StereoSampleFifo.h"

#include <algorithm>

namespace orvanta
{

// The fifo keeps one slot free, so a capacity of 1 could never hold a sample; hence the minimum of
// 2. The header declares capacity before the members sized from it, so it is initialised first.
StereoSampleFifo::StereoSampleFifo (int capacityToUse, int historySizeToUse)
    : capacity (std::max (2, capacityToUse)),
      indices (capacity),
      left ((size_t) capacity, 0.0f),
      right ((size_t) capacity, 0.0f)
{
    setHistorySize (historySizeToUse);
}

int StereoSampleFifo::push (const juce::AudioBuffer<float>& block) noexcept
{
    const int numSamples = block.getNumSamples();
    const int numChannels = block.getNumChannels();
    if (numSamples <= 0 || numChannels <= 0)
        return 0;

    const float* sourceLeft = block.getReadPointer (0);
    const float* sourceRight = numChannels >= 2 ? block.getReadPointer (1) : sourceLeft;
    if (sourceLeft == nullptr || sourceRight == nullptr)
        return 0;

    int start1, size1, start2, size2;
    // A write that reaches the buffer's end comes back in two pieces: with capacity 8, write index
    // 6 and room for 4 samples, 2 go to position 6 and 2 to position 0.
    indices.prepareToWrite (numSamples, start1, size1, start2, size2);
    if (size1 + size2 <= 0)
        return 0;

    if (size1 > 0)
    {
        std::copy (sourceLeft, sourceLeft + size1, left.data() + start1);
        std::copy (sourceRight, sourceRight + size1, right.data() + start1);
    }
    if (size2 > 0)
    {
        std::copy (sourceLeft + size1, sourceLeft + size1 + size2, left.data() + start2);
        std::copy (sourceRight + size1, sourceRight + size1 + size2, right.data() + start2);
    }

    // Publishing the write index after both channels were written lets the
    // consumer see complete samples only.
    indices.finishedWrite (size1 + size2);
    return size1 + size2;
}

int StereoSampleFifo::readIntoHistory() noexcept
{
    const int ready = indices.getNumReady();
    if (ready <= 0)
        return 0;

    // Without a usable ring the samples are still consumed, or the fifo would stay full and push
    // would drop every later block.
    if (historySize <= 0 || historyWritePos < 0 || historyWritePos >= historySize)
    {
        indices.finishedRead (ready);
        return 0;
    }

    int start1, size1, start2, size2;
    indices.prepareToRead (ready, start1, size1, start2, size2);

    auto copyRun = [this] (int start, int size)
    {
        int done = 0;
        while (done < size)
        {
            // Each chunk stops at the ring's end: with historySize 8 and write position 6, 5
            // samples become 2 at position 6 and 3 at position 0. A run longer than the ring
            // overwrites its own start, leaving the newest samples.
            const int chunk = std::min (size - done, historySize - historyWritePos);
            std::copy_n (left.data() + start + done, chunk, historyLeft.data() + historyWritePos);
            std::copy_n (right.data() + start + done, chunk, historyRight.data() + historyWritePos);
            done += chunk;
            historyWritePos = (historyWritePos + chunk) % historySize;
        }
    };

    copyRun (start1, size1);
    copyRun (start2, size2);

    // The space is released only after the copy, so the producer cannot overwrite samples still
    // being read.
    indices.finishedRead (size1 + size2);
    return size1 + size2;
}

int StereoSampleFifo::discardPending() noexcept
{
    const int ready = indices.getNumReady();
    if (ready > 0)
        indices.finishedRead (ready);
    return std::max (0, ready);
}

void StereoSampleFifo::setHistorySize (int n)
{
    historySize = std::max (0, n);
    historyLeft.assign ((size_t) historySize, 0.0f);
    historyRight.assign ((size_t) historySize, 0.0f);
    historyWritePos = 0;
}

} // namespace orvanta
