// Decoding the longest loop region a reference can have, 60 s of a 44.1 kHz
// stereo file, at a 48 kHz host rate: the loader's whole job (read, resample)
// end to end; its resampler alone on the audio in memory; and, for
// comparison, the 4-point Lagrange interpolation the loader once resampled
// with, on the same audio. Times are wall-clock per region on one thread.

#include "engine/ReferenceFileLoader.h"
#include "engine/RegionResampler.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

namespace
{
constexpr double kFileRate = 44100.0;
constexpr double kHostRate = 48000.0;
constexpr double kSeconds = 60.0;

/** Music-like material: two detuned tones, a bright one, slowly moving noise.
 */
juce::AudioBuffer<float> makeMaterial()
{
    const int length = (int) (kFileRate * kSeconds);
    juce::AudioBuffer<float> audio (2, length);
    juce::Random random (7);
    for (int i = 0; i < length; ++i)
    {
        const double t = i / kFileRate;
        const float noise = 0.05f * (random.nextFloat() - 0.5f);
        const float bright = 0.05f * (float) std::sin (juce::MathConstants<double>::twoPi * 12000.0 * t);
        audio.setSample (0, i,
                         0.3f * (float) std::sin (juce::MathConstants<double>::twoPi * 220.0 * t) + bright + noise);
        audio.setSample (1, i,
                         0.3f * (float) std::sin (juce::MathConstants<double>::twoPi * 221.0 * t) + bright - noise);
    }
    return audio;
}

const juce::AudioBuffer<float>& material()
{
    static const auto audio = makeMaterial();
    return audio;
}

/** The material as a 24-bit WAV, written once per run. */
juce::File materialFile()
{
    static const juce::File file = []
    {
        const auto folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                                .getNonexistentChildFile ("orvanta-region-bench", "", false);
        folder.createDirectory();
        auto f = folder.getChildFile ("sixty-seconds.wav");
        juce::WavAudioFormat wav;
        auto stream = std::make_unique<juce::FileOutputStream> (f);
        std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (stream.get(), kFileRate, 2, 24, {}, 0));
        stream.release();
        writer->writeFromAudioSampleBuffer (material(), 0, material().getNumSamples());
        return f;
    }();
    return file;
}

/** The loader decoding the whole 60 s as a region at the host rate. */
void loaderDecodesRegion (benchmark::State& state)
{
    orvanta::ReferenceFileLoader loader;
    loader.loadFile (materialFile().getFullPathName());
    orvanta::ReferenceLoadResult info;
    while (! loader.takeFileInfo (info))
        juce::Thread::sleep (1);
    if (! info.ok)
    {
        state.SkipWithError ("analysis failed");
        return;
    }

    std::unique_ptr<orvanta::ReferenceBuffer> region;
    for (auto _ : state)
    {
        loader.requestRegion (0.0, kSeconds, kHostRate);
        while ((region = loader.takeDecodedRegion()) == nullptr)
            juce::Thread::sleep (1);
    }
    state.counters["samples"] = region->audio.getNumSamples();
}

/** The loader's resampler on the region with its context around it. */
void resamplerInMemory (benchmark::State& state)
{
    const orvanta::RegionResampler resampler (kFileRate, kHostRate);
    const int count = material().getNumSamples();
    juce::AudioBuffer<float> input (2, resampler.getLeadIn() + count + resampler.getLeadOut());
    input.clear();
    for (int ch = 0; ch < 2; ++ch)
        input.copyFrom (ch, resampler.getLeadIn(), material(), ch, 0, count);
    juce::AudioBuffer<float> output;

    for (auto _ : state)
    {
        if (! resampler.process (input, count, output, {}))
            state.SkipWithError ("resampling failed");
        benchmark::DoNotOptimize (output.getReadPointer (0));
    }
    state.counters["samples"] = output.getNumSamples();
}

/** Each channel through juce::LagrangeInterpolator, in memory, as the loader
    once resampled (4-point interpolation, no anti-aliasing filter). */
void lagrangeInMemory (benchmark::State& state)
{
    const auto& input = material();
    const int count = input.getNumSamples();
    const int outputLength = (int) ((double) count * kHostRate / kFileRate);
    juce::AudioBuffer<float> output (2, outputLength);

    for (auto _ : state)
    {
        for (int ch = 0; ch < 2; ++ch)
        {
            juce::LagrangeInterpolator interpolator;
            interpolator.process (kFileRate / kHostRate, input.getReadPointer (ch), output.getWritePointer (ch),
                                  outputLength, count, 0);
        }
        benchmark::DoNotOptimize (output.getReadPointer (0));
    }
    state.counters["samples"] = outputLength;
}

BENCHMARK (loaderDecodesRegion)->Unit (benchmark::kMillisecond)->UseRealTime()->Iterations (5);
BENCHMARK (resamplerInMemory)->Unit (benchmark::kMillisecond)->UseRealTime()->Iterations (5);
BENCHMARK (lagrangeInMemory)->Unit (benchmark::kMillisecond)->UseRealTime()->Iterations (5);
} // namespace
