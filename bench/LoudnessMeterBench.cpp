// LoudnessMeter next to libebur128 on the same 10 minutes of 48 kHz stereo
// programme, both measuring momentary, short-term, integrated and range, with
// M and S read every 16 ms as the loudness panel does. The figure that matters
// is audio_s_per_s: seconds of audio measured per second of CPU time. The
// argument 1 reads M and S every 16 ms; 0 reads only I and LRA at the end, to
// show the filtering and gating cost alone.
//
// The reading benchmarks show what one M or S reading costs after the meter
// has run a while: ours is a load of a value kept up to date per 100 ms block;
// libebur128 sums its whole window at every read.

#include "engine/LoudnessMeter.h"

#include <benchmark/benchmark.h>

#include <juce_core/juce_core.h>

#include <cmath>
#include <vector>

#if ORVANTA_HAVE_EBUR128
 #include <ebur128.h>
#endif

namespace
{
constexpr double kSampleRate = 48000.0;
constexpr double kSeconds = 600.0;
/** 16 ms at 48 kHz: the panel's refresh interval. */
constexpr int kReadInterval = 768;

/** Tones and noise at changing levels, made once and shared by every benchmark. */
struct Programme
{
    std::vector<float> left, right, interleaved;

    static const Programme& get()
    {
        static const Programme programme;
        return programme;
    }

private:
    Programme()
    {
        const auto frames = (size_t) (kSampleRate * kSeconds);
        left.resize (frames);
        right.resize (frames);
        interleaved.resize (frames * 2);

        juce::Random random (2024);
        double phase = 0.0, increment = 0.0, amplitude = 0.0;
        bool tone = true;
        size_t remaining = 0;
        for (size_t i = 0; i < frames; ++i)
        {
            if (remaining-- == 0)
            {
                remaining = (size_t) (kSampleRate * (1.0 + 5.0 * random.nextDouble()));
                tone = random.nextBool();
                amplitude = std::pow (10.0, (-50.0 + 45.0 * random.nextDouble()) / 20.0);
                increment = juce::MathConstants<double>::twoPi * (50.0 + 10000.0 * random.nextDouble()) / kSampleRate;
            }
            float l, r;
            if (tone)
            {
                l = (float) (amplitude * std::sin (phase));
                r = 0.7f * l;
                phase = std::fmod (phase + increment, juce::MathConstants<double>::twoPi);
            }
            else
            {
                l = (float) (amplitude * (random.nextFloat() * 2.0f - 1.0f));
                r = (float) (amplitude * (random.nextFloat() * 2.0f - 1.0f));
            }
            left[i] = l;
            right[i] = r;
            interleaved[2 * i] = l;
            interleaved[2 * i + 1] = r;
        }
    }
};

void setThroughput (benchmark::State& state)
{
    state.counters["audio_s_per_s"] =
        benchmark::Counter ((double) state.iterations() * kSeconds, benchmark::Counter::kIsRate);
}

void orvantaLoudnessMeter (benchmark::State& state)
{
    const auto& p = Programme::get();
    const int frames = (int) p.left.size();
    const bool readEvery16ms = state.range (0) == 1;
    orvanta::LoudnessMeter meter;

    for (auto _ : state)
    {
        meter.prepare (kSampleRate);
        float readings = 0.0f;
        for (int start = 0; start < frames; start += kReadInterval)
        {
            const int n = std::min (kReadInterval, frames - start);
            meter.process (p.left.data() + start, p.right.data() + start, n);
            if (readEvery16ms)
                readings += meter.getMomentaryLufs() + meter.getShortTermLufs();
        }
        readings += meter.getIntegratedLufs() + meter.getLoudnessRange();
        benchmark::DoNotOptimize (readings);
    }
    setThroughput (state);
    state.counters["I"] = meter.getIntegratedLufs();
    state.counters["LRA"] = meter.getLoudnessRange();
}
BENCHMARK (orvantaLoudnessMeter)->Arg (1)->Arg (0)->Unit (benchmark::kMillisecond)->UseRealTime();

/** One reading after a minute of programme: 0 momentary, 1 short-term. */
void orvantaReading (benchmark::State& state)
{
    const auto& p = Programme::get();
    orvanta::LoudnessMeter meter;
    meter.prepare (kSampleRate);
    meter.process (p.left.data(), p.right.data(), (int) (kSampleRate * 60.0));
    const bool shortTerm = state.range (0) == 1;

    for (auto _ : state)
        benchmark::DoNotOptimize (shortTerm ? meter.getShortTermLufs() : meter.getMomentaryLufs());
}
BENCHMARK (orvantaReading)->Arg (0)->Arg (1);

#if ORVANTA_HAVE_EBUR128
void libebur128 (benchmark::State& state)
{
    const auto& p = Programme::get();
    const auto frames = p.left.size();
    const bool readEvery16ms = state.range (0) == 1;
    double integrated = 0.0, range = 0.0;

    for (auto _ : state)
    {
        auto* st = ebur128_init (2, (unsigned long) kSampleRate,
                                 EBUR128_MODE_M | EBUR128_MODE_S | EBUR128_MODE_I | EBUR128_MODE_LRA);
        double readings = 0.0;
        for (size_t start = 0; start < frames; start += kReadInterval)
        {
            const size_t n = std::min ((size_t) kReadInterval, frames - start);
            ebur128_add_frames_float (st, p.interleaved.data() + 2 * start, n);
            if (readEvery16ms)
            {
                double m = 0.0, s = 0.0;
                ebur128_loudness_momentary (st, &m);
                ebur128_loudness_shortterm (st, &s);
                readings += m + s;
            }
        }
        ebur128_loudness_global (st, &integrated);
        ebur128_loudness_range (st, &range);
        benchmark::DoNotOptimize (readings);
        ebur128_destroy (&st);
    }
    setThroughput (state);
    state.counters["I"] = integrated;
    state.counters["LRA"] = range;
}
BENCHMARK (libebur128)->Arg (1)->Arg (0)->Unit (benchmark::kMillisecond)->UseRealTime();

void libebur128Reading (benchmark::State& state)
{
    const auto& p = Programme::get();
    auto* st = ebur128_init (2, (unsigned long) kSampleRate, EBUR128_MODE_M | EBUR128_MODE_S);
    ebur128_add_frames_float (st, p.interleaved.data(), (size_t) (kSampleRate * 60.0));
    const bool shortTerm = state.range (0) == 1;

    for (auto _ : state)
    {
        double v = 0.0;
        if (shortTerm)
            ebur128_loudness_shortterm (st, &v);
        else
            ebur128_loudness_momentary (st, &v);
        benchmark::DoNotOptimize (v);
    }
    ebur128_destroy (&st);
}
BENCHMARK (libebur128Reading)->Arg (0)->Arg (1);
#endif
} // namespace
