/*
 * Synthesises a test signal sample by sample and writes it over the first two channels of a
 * buffer. Each block reads its parameters once, produces one or two raw samples per frame, applies
 * gain and DC offset, and routes the result to left and right. Phases, sweep position and pink
 * filter memory carry over between blocks, so the signal runs on without a jump; prepare and reset
 * start them afresh, while the noise generator states run on.
 */
#include "engine/TestSignalGenerator.h"

#include "engine/ParameterIDs.h"

#include <cmath>

namespace orvanta
{

namespace
{
constexpr std::uint64_t kLcgMultiplier = 0x5DEECE66DULL;
constexpr std::uint64_t kLcgIncrement = 11;
constexpr std::uint64_t kLcgMask = (1ULL << 48) - 1;
constexpr float kTwoToMinus32 = 1.0f / 4294967296.0f;
/** The largest float below 1, so that 2u - 1 stays below 1. */
constexpr float kMaxUnitNoise = 0.99999988f;
constexpr double kTwoPi = juce::MathConstants<double>::twoPi;
constexpr double kHalfPi = juce::MathConstants<double>::halfPi;
constexpr float kSilentLevelDb = -100.0f;
constexpr float kPercent = 0.01f;
constexpr float kNegligibleDc = 0.000001f;
constexpr float kMinSweepRate = 1.0f;
constexpr float kMaxSweepRate = 60.0f;
/** A pass spans three decades at the chosen seconds per decade. */
constexpr double kSweepDecades = 3.0;

// Unsigned multiplication may wrap at 64 bits without harm, as the mask keeps only the low 48
// bits. The upper 32 of those are returned, because the low bits of such a generator repeat after
// short periods.
std::uint32_t advance (std::uint64_t& state) noexcept
{
    state = (state * kLcgMultiplier + kLcgIncrement) & kLcgMask;
    return (std::uint32_t) (state >> 16);
}

// Takes off at most one turn, so a step must stay below 2 pi. At 20 kHz and a 44.1 kHz sample rate
// it is about 2.85.
double wrapPhase (double p) noexcept
{
    return p >= kTwoPi ? p - kTwoPi : p;
}

/** A missing parameter, or a non-finite value from a misbehaving host (which
    would stick in the phase for good), keeps the previous value. */
float readOr (const std::atomic<float>* source, float previous) noexcept
{
    if (source == nullptr)
        return previous;
    const float v = source->load (std::memory_order_relaxed);
    return std::isfinite (v) ? v : previous;
}
} // namespace

//==============================================================================
float PinkNoiseFilter::process (float w) noexcept
{
    b0 = 0.99886f * b0 + 0.0555179f * w;
    b1 = 0.99332f * b1 + 0.0750759f * w;
    b2 = 0.969f * b2 + 0.153852f * w;
    b3 = 0.8665f * b3 + 0.3104856f * w;
    b4 = 0.55f * b4 + 0.5329522f * w;
    b5 = -0.7616f * b5 - 0.016898f * w;
    // b6 still holds the previous call's white sample here, so it must be updated after this sum.
    const float pink = (b0 + b1 + b2 + b3 + b4 + b5 + b6 + 0.5362f * w) * 0.11f;
    b6 = 0.115926f * w;
    return pink;
}

//==============================================================================
float TestSignalGenerator::nextNoise (std::uint64_t& state) noexcept
{
    // The float conversion rounds the highest 32-bit values up to 2^32, which would give u = 1.
    // The limit turns that into a result of about 0.99999976.
    const float u = juce::jmin ((float) advance (state) * kTwoToMinus32, kMaxUnitNoise);
    return 2.0f * u - 1.0f;
}

void TestSignalGenerator::prepare (double newSampleRate) noexcept
{
    // A zero, negative or NaN rate fails the comparison and falls back to the default; render
    // divides by this value.
    sampleRate = newSampleRate > 0.0 ? newSampleRate : kDefaultSampleRate;
    restart();
}

void TestSignalGenerator::reset() noexcept
{
    restart();
}

// The noise states are not rewound, so each restart draws a new second phase and the decorrelated
// sines get a different offset.
void TestSignalGenerator::restart() noexcept
{
    phase = 0.0;
    // Full precision and no clamp: this is a phase, not a sample value.
    secondPhase = (double) advance (phaseNoiseState) * (1.0 / 4294967296.0) * kTwoPi;
    sweepFrequency = kMinFrequencyHz;
    leftPink.clear();
    rightPink.clear();
}

void TestSignalGenerator::render (juce::AudioBuffer<float>& mainBus, const TestSignalParameterValues& p) noexcept
{
    active = true;
    // The members serve as fallback values, and they are updated before the early return, so an
    // empty buffer still takes in new parameters.
    type = (int) std::lround (readOr (p.type, (float) type));
    stereoMode = (int) std::lround (readOr (p.stereoMode, (float) stereoMode));
    frequency = readOr (p.frequency, frequency);
    level = readOr (p.levelDb, level);
    sweepRate = readOr (p.sweepRate, sweepRate);
    dcOffset = readOr (p.dcOffset, dcOffset);

    const int numChannels = mainBus.getNumChannels();
    const int numSamples = mainBus.getNumSamples();
    if (numChannels < 1 || numSamples < 1)
        return;

    // A level of -100 dB or less gives a gain of exactly 0. The DC offset is a percentage (50
    // becomes 0.5) and is added after the gain, so the level does not scale it.
    const float amplitude = juce::Decibels::decibelsToGain (level, kSilentLevelDb);
    float dc = juce::jlimit (-1.0f, 1.0f, dcOffset * kPercent);
    if (! (std::abs (dc) >= kNegligibleDc))
        dc = 0.0f;
    const bool decorrelated = stereoMode == (int) TestStereoMode::Decorrelated;
    const bool quadrature = stereoMode == (int) TestStereoMode::Quadrature;
    const bool twoOscillators = decorrelated || quadrature;
    const double sineIncrement =
        (double) juce::jlimit (kMinFrequencyHz, kMaxFrequencyHz, frequency) * kTwoPi / sampleRate;
    // The sweep is linear in hertz. At 10 s per decade and 44.1 kHz a pass lasts 30 s, and each
    // sample adds 19980 / (10 * 3 * 44100), about 0.0151 Hz.
    const double sweepStep =
        kSweepSpanHz / ((double) juce::jlimit (kMinSweepRate, kMaxSweepRate, sweepRate) * kSweepDecades * sampleRate);

    float* out0 = mainBus.getWritePointer (0);
    float* out1 = numChannels > 1 ? mainBus.getWritePointer (1) : nullptr;

    for (int i = 0; i < numSamples; ++i)
    {
        float s = 0.0f, t = 0.0f;

        switch (type)
        {
            case (int) TestSignalType::Sweep:
            case (int) TestSignalType::Sine:
            {
                double increment = sineIncrement;
                if (type == (int) TestSignalType::Sweep)
                {
                    sweepFrequency += sweepStep;
                    // Subtracting the span keeps the overshoot: 20000.01 Hz becomes 20.01 Hz. The
                    // second loop lifts a value below 20 Hz, such as the initial 0 before prepare
                    // has run.
                    while (sweepFrequency > kMaxFrequencyHz)
                        sweepFrequency -= kSweepSpanHz;
                    while (sweepFrequency < kMinFrequencyHz)
                        sweepFrequency += kSweepSpanHz;
                    increment = sweepFrequency * kTwoPi / sampleRate;
                }
                phase = wrapPhase (phase + increment);
                s = (float) std::sin (phase);
                if (quadrature)
                {
                    // Derived from the first phase, so the right channel stays exactly a quarter
                    // turn behind.
                    t = (float) std::sin (phase - kHalfPi);
                }
                else if (decorrelated)
                {
                    // Both phases take the same step, so their offset stays constant while this
                    // mode is on.
                    secondPhase = wrapPhase (secondPhase + increment);
                    t = (float) std::sin (secondPhase);
                }
                break;
            }
            case (int) TestSignalType::WhiteNoise:
                s = nextNoise (leftNoiseState);
                if (twoOscillators)
                    t = nextNoise (rightNoiseState);
                break;
            case (int) TestSignalType::PinkNoise:
                s = leftPink.process (nextNoise (leftNoiseState));
                if (twoOscillators)
                    t = rightPink.process (nextNoise (rightNoiseState));
                break;
            // An unknown type leaves both samples at 0, so only the DC offset remains.
            default:
                break;
        }

        const float l = s * amplitude + dc;
        const float r = t * amplitude + dc;
        float first = 0.0f, second = 0.0f;

        switch (stereoMode)
        {
            case (int) TestStereoMode::Mono:         first = l; second = l;  break;
            // The inversion includes the DC offset: 0.1 on the left is -0.1 on the right. In the
            // one-sided modes the other side gets no DC either.
            case (int) TestStereoMode::AntiPhase:    first = l; second = -l; break;
            case (int) TestStereoMode::LOnly:        first = l; break;
            case (int) TestStereoMode::ROnly:        second = l; break;
            case (int) TestStereoMode::Decorrelated:
            case (int) TestStereoMode::Quadrature:   first = l; second = r;  break;
            default: break;
        }

        out0[i] = first;
        if (out1 != nullptr)
            out1[i] = second;
    }

    for (int ch = 2; ch < numChannels; ++ch)
        mainBus.clear (ch, 0, numSamples);
}

} // namespace orvanta
