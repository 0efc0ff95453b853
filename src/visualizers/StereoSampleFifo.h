#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_core/juce_core.h>

#include <vector>

namespace orvanta
{

/** Carries stereo audio from the audio thread (one producer) to the message
    thread (one consumer), where it is copied into a history ring the view
    analyses. Neither side waits, locks or allocates.

    The usable capacity always equals the allocation and never changes: resizing
    juce::AbstractFifo while the producer runs would race its indices, and a
    smaller capacity would drop audio a 16 ms tick brings at small FFT sizes.
    Pending audio is dropped from the consumer side only (discardPending). */
class StereoSampleFifo
{
public:
    /** capacity: samples per channel allocated (capacity - 1 can be pending).
        historySize: length of both history rings. */
    StereoSampleFifo (int capacity, int historySize);

    /** Producer (audio thread): keeps the first samples of the block that fit and
        silently drops the rest. A mono block feeds both channels. Returns how
        many samples it kept, so a view can tell which of them arrived. */
    int push (const juce::AudioBuffer<float>& block) noexcept;

    /** Consumer: copies everything pending into the history rings and returns how
        many samples were copied. */
    int readIntoHistory() noexcept;

    /** Consumer: drops everything pending without touching the rings; returns
        how many samples it dropped. */
    int discardPending() noexcept;

    /** Consumer: both rings become n zeros and the write position 0. Allocates. */
    void setHistorySize (int n);

    int getCapacity() const noexcept { return capacity; }
    int getNumPending() const noexcept { return indices.getNumReady(); }

    const float* getHistoryLeft() const noexcept { return historyLeft.data(); }
    const float* getHistoryRight() const noexcept { return historyRight.data(); }
    /** The next position written in both rings: the oldest sample once the ring
        has filled; the one before it (wrapping) is the newest. */
    int getHistoryWritePos() const noexcept { return historyWritePos; }
    int getHistorySize() const noexcept { return historySize; }

private:
    const int capacity;
    juce::AbstractFifo indices;
    std::vector<float> left, right;
    std::vector<float> historyLeft, historyRight;
    int historyWritePos = 0;
    int historySize = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (StereoSampleFifo)
};

} // namespace orvanta
