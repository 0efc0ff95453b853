/*
 * Records the calls made to an audio sink and a ghost sink so that a test can check them
 * afterwards. Each call raises its own counter and overwrites the values of the previous call of
 * that kind, so counts add up while values describe the latest call.
 */
#pragma once

#include "engine/AudioSinks.h"

#include <atomic>
#include <vector>

namespace orvanta::test
{

/** Counts what reaches it and remembers the first sample of the last block of
    each channel. Safe to read from the test thread after the audio call. */
class CountingSink : public IAudioDataSink, public IGhostDataSink
{
public:
    void pushSamples (const juce::AudioBuffer<float>& block) override
    {
        audioBlocks.fetch_add (1);
        lastChannels = block.getNumChannels();
        lastSamples = block.getNumSamples();
        // Only channel 0 is sampled; a block without channels records 0 for both values.
        lastFirstSample = block.getNumChannels() > 0 ? block.getSample (0, 0) : 0.0f;
        lastLastSample = block.getNumChannels() > 0 ? block.getSample (0, block.getNumSamples() - 1) : 0.0f;
    }
    void pushGhostSamples (const juce::AudioBuffer<float>& block) override
    {
        ghostBlocks.fetch_add (1);
        lastGhostChannels = block.getNumChannels();
    }
    void setSampleRate (double rate) override
    {
        sampleRateCalls.fetch_add (1);
        sampleRate = rate;
    }
    void setTransportInfo (double position, bool playing, double loopLength, double loopStart) override
    {
        transportCalls.fetch_add (1);
        lastPosition = position;
        lastPlaying = playing;
        lastLoopLength = loopLength;
        lastLoopStart = loopStart;
    }

    // Only the counts are atomic; the plain fields below rely on the writing call having finished.
    std::atomic<int> audioBlocks { 0 }, ghostBlocks { 0 }, sampleRateCalls { 0 }, transportCalls { 0 };
    double sampleRate = 0.0;
    int lastChannels = 0, lastSamples = 0, lastGhostChannels = 0;
    float lastFirstSample = 0.0f, lastLastSample = 0.0f;
    // Starting at -1 tells a reported 0 from no transport call yet.
    double lastPosition = -1.0, lastLoopLength = -1.0, lastLoopStart = -1.0;
    bool lastPlaying = false;
};

} // namespace orvanta::test
