#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <atomic>
#include <cstdint>

namespace orvanta
{

/** Paul Kellet's refined pink-noise filter, in single precision. */
struct PinkNoiseFilter
{
    float b0 = 0.0f, b1 = 0.0f, b2 = 0.0f, b3 = 0.0f, b4 = 0.0f, b5 = 0.0f, b6 = 0.0f;

    float process (float white) noexcept;
    void clear() noexcept { *this = {}; }
};

/** The raw values of the test-signal parameters the generator reads once per
    block. A null pointer keeps the generator's previous value. */
struct TestSignalParameterValues
{
    const std::atomic<float>* type = nullptr;
    const std::atomic<float>* frequency = nullptr;
    const std::atomic<float>* levelDb = nullptr;
    const std::atomic<float>* stereoMode = nullptr;
    const std::atomic<float>* sweepRate = nullptr;
    const std::atomic<float>* dcOffset = nullptr;
};

/** Replaces the processor's input with a calibration signal: a sine, a sweep,
    white or pink noise, or silence, at a level, with a DC offset and one of
    six stereo arrangements. Audio thread only, apart from prepare and reset,
    which never run while a block is rendered. */
class TestSignalGenerator
{
public:
    static constexpr float kMinFrequencyHz = 20.0f;
    static constexpr float kMaxFrequencyHz = 20000.0f;
    /** One sweep pass covers 20 Hz .. 20 kHz, then wraps back by this much. */
    static constexpr double kSweepSpanHz = 19980.0;
    static constexpr double kDefaultSampleRate = 44100.0;

    void prepare (double sampleRate) noexcept;
    void reset() noexcept;

    /** Reads the parameters, then overwrites channels 0 and 1 of the main bus
        with the signal and clears its channels from 2 on. */
    void render (juce::AudioBuffer<float>& mainBus, const TestSignalParameterValues& parameters) noexcept;
    /** A block without the test signal: only the active flag changes. */
    void markInactive() noexcept { active = false; }

    /** One value of the drand48 generator in [-1, 1). Advances the state. */
    static float nextNoise (std::uint64_t& state) noexcept;

    bool isActive() const noexcept { return active; }
    double getSampleRate() const noexcept { return sampleRate; }
    double getPhase() const noexcept { return phase; }
    double getSecondPhase() const noexcept { return secondPhase; }
    double getSweepFrequency() const noexcept { return sweepFrequency; }
    std::uint64_t getRightNoiseState() const noexcept { return rightNoiseState; }

private:
    void restart() noexcept;

    bool active = false;
    int type = 0;
    int stereoMode = 0;
    float frequency = 1000.0f;
    float level = -18.0f;
    float sweepRate = 10.0f;
    float dcOffset = 0.0f;
    double sampleRate = kDefaultSampleRate;
    double phase = 0.0;
    double secondPhase = 0.0;
    double sweepFrequency = 0.0;
    std::uint64_t leftNoiseState = 0x12345679;
    std::uint64_t rightNoiseState = 0x7ABCDEF1;
    std::uint64_t phaseNoiseState = 0x5EED1CE5;
    PinkNoiseFilter leftPink, rightPink;
};

} // namespace orvanta
