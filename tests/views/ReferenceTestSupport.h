#pragma once

// What the reference strip's tests share: audio files written with JUCE's own
// writers, a loudness source with a settable mix reading, and a tick loop
// that waits for the loader thread.

#include "engine/EngineInterfaces.h"
#include "support/FakeLufsSource.h"
#include "views/ReferencePanel.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace orvanta::test
{

/** Writes a 16-bit WAV of a 440 Hz sine (the right channel at half level),
    its level shaped by `envelope` (seconds to gain) when one is given. */
inline bool writeSineWav (const juce::File& file, double seconds, double rate = 8000.0, float amplitude = 0.5f,
                          int channels = 2, const std::function<float (double)>& envelope = {})
{
    file.deleteFile();
    auto stream = std::make_unique<juce::FileOutputStream> (file);
    if (! stream->openedOk())
        return false;

    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatWriter> writer (
        wav.createWriterFor (stream.get(), rate, (unsigned int) channels, 16, {}, 0));
    if (writer == nullptr)
        return false;
    stream.release();

    const int length = (int) std::lround (seconds * rate);
    juce::AudioBuffer<float> audio (channels, length);
    for (int i = 0; i < length; ++i)
    {
        const auto gain = envelope ? envelope (i / rate) : 1.0f;
        const auto v = gain * amplitude * (float) std::sin (juce::MathConstants<double>::twoPi * 440.0 * i / rate);
        for (int ch = 0; ch < channels; ++ch)
            audio.setSample (ch, i, ch == 0 ? v : 0.5f * v);
    }
    return writer->writeFromAudioSampleBuffer (audio, 0, length);
}

/** Ticks the strip (the loader works on its own thread) until done() holds. */
inline bool tickUntil (ReferencePanel& panel, const std::function<bool()>& done, int timeoutMs = 20000)
{
    const auto start = juce::Time::getMillisecondCounterHiRes();
    while (juce::Time::getMillisecondCounterHiRes() - start < timeoutMs)
    {
        panel.timerCallback();
        if (done())
            return true;
        juce::Thread::sleep (2);
    }
    return false;
}

/** A fresh folder for one test's files, removed afterwards. */
struct TemporaryFolder
{
    TemporaryFolder() : folder (juce::File::createTempFile ("orvanta-reference")) { folder.createDirectory(); }
    ~TemporaryFolder() { folder.deleteRecursively(); }
    juce::File operator[] (const juce::String& name) const { return folder.getChildFile (name); }

    const juce::File folder;
};

} // namespace orvanta::test
