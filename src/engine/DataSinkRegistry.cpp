/*
 * Passes sample rate, audio blocks and transport data on to registered sinks, with one spin lock
 * guarding both lists. Adding and removing edit the lists; the broadcasts walk them in
 * registration order and call the sinks directly, so a slow sink holds up whoever wants the lock
 * next. Nothing is queued: a delivery skipped because the lock was busy is lost.
 */
#include "engine/DataSinkRegistry.h"

#include <algorithm>

namespace orvanta
{

DataSinkRegistry::DataSinkRegistry()
{
    // Reserved up front so the usual editor's registrations never reallocate.
    audioSinks.reserve (kReservedAudioSinks);
    ghostSinks.reserve (kReservedGhostSinks);
}

void DataSinkRegistry::addAudioSink (IAudioDataSink* sink, SinkFeed feed)
{
    if (sink == nullptr)
        return;

    const juce::SpinLock::ScopedLockType sl (lock);
    // A ninth entry outgrows the reserve of 8 and reallocates under the lock; audio deliveries
    // tried meanwhile are skipped.
    audioSinks.push_back ({ sink, feed });
}

void DataSinkRegistry::removeAudioSink (IAudioDataSink* sink)
{
    const juce::SpinLock::ScopedLockType sl (lock);
    // Only the pointer is compared, so a sink registered under both feeds loses both entries.
    audioSinks.erase (std::remove_if (audioSinks.begin(), audioSinks.end(),
                                      [sink] (const AudioSinkEntry& e) { return e.sink == sink; }),
                      audioSinks.end());
}

void DataSinkRegistry::addGhostSink (IGhostDataSink* sink)
{
    if (sink == nullptr)
        return;

    const juce::SpinLock::ScopedLockType sl (lock);
    ghostSinks.push_back (sink);
}

void DataSinkRegistry::removeGhostSink (IGhostDataSink* sink)
{
    const juce::SpinLock::ScopedLockType sl (lock);
    ghostSinks.erase (std::remove (ghostSinks.begin(), ghostSinks.end(), sink), ghostSinks.end());
}

void DataSinkRegistry::broadcastSampleRate (double sampleRate)
{
    const juce::SpinLock::ScopedLockType sl (lock);
    // The spin lock is not re-entrant: a sink that adds or removes sinks from this callback would
    // wait forever.
    for (auto& entry : audioSinks)
        entry.sink->setSampleRate (sampleRate);
}

bool DataSinkRegistry::broadcastAudio (const juce::AudioBuffer<float>& analysisBlock,
                                       const juce::AudioBuffer<float>& monitorBlock)
{
    const juce::SpinLock::ScopedTryLockType sl (lock);
    if (! sl.isLocked())
        return false;

    for (auto& entry : audioSinks)
        entry.sink->pushSamples (entry.feed == SinkFeed::Monitor ? monitorBlock : analysisBlock);
    return true;
}

bool DataSinkRegistry::broadcastTransport (double ppqPositionAtBlockEnd, bool isPlaying, double loopLengthPpq,
                                           double loopStartPpq)
{
    // Locked separately from the audio delivery, so a sink can get a block's samples yet miss its
    // transport.
    const juce::SpinLock::ScopedTryLockType sl (lock);
    if (! sl.isLocked())
        return false;

    for (auto& entry : audioSinks)
        entry.sink->setTransportInfo (ppqPositionAtBlockEnd, isPlaying, loopLengthPpq, loopStartPpq);
    return true;
}

bool DataSinkRegistry::broadcastGhost (const juce::AudioBuffer<float>& ghostBlock, bool hasSecondarySignal)
{
    const juce::SpinLock::ScopedTryLockType sl (lock);
    if (! sl.isLocked())
        return false;

    if (hasSecondarySignal)
        for (auto* sink : ghostSinks)
            sink->pushGhostSamples (ghostBlock);
    // True means the lock was obtained, even if no sink was called.
    return true;
}

int DataSinkRegistry::getNumAudioSinks() const
{
    const juce::SpinLock::ScopedLockType sl (lock);
    // Counts entries, so a sink added twice counts as 2.
    return (int) audioSinks.size();
}

int DataSinkRegistry::getNumGhostSinks() const
{
    const juce::SpinLock::ScopedLockType sl (lock);
    return (int) ghostSinks.size();
}

} // namespace orvanta
