// Analysing a reference file end to end (open, decode, overview, loudness) on
// the loader thread, for a 5-minute 44.1 kHz stereo file, next to ffmpeg's
// EBU R128 filter on the same file; and the decoding pass that finds a
// compressed file's real length. Seconds are wall-clock per analysis.

#include "engine/DecodedLength.h"
#include "engine/ReferenceFileLoader.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <map>
#include <memory>
#include <vector>

#if ORVANTA_HAVE_EBUR128
    #include <ebur128.h>
#endif

namespace
{
constexpr double kRate = 44100.0;
constexpr double kSeconds = 300.0;

/** The benchmark files, written once per run into a temporary folder. */
juce::File benchFile (const juce::String& extension)
{
    // Runs on the first call only. Asking for a nonexistent child keeps this run's files apart
    // from a folder left by an earlier one.
    static const juce::File folder = []
    {
        auto f = juce::File::getSpecialLocation (juce::File::tempDirectory)
                     .getNonexistentChildFile ("orvanta-reference-bench", "", false);
        f.createDirectory();
        return f;
    }();
    static std::map<juce::String, juce::File> files;

    // A file is written on the first request for its extension and shared by later benchmarks, so
    // they all measure the same audio. Callers ask for it before their timed loop, which keeps the
    // writing out of the figures.
    if (auto it = files.find (extension); it != files.end())
        return it->second;

    auto file = folder.getChildFile ("five-minutes." + extension);
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    auto* format = formats.findFormatForFileExtension (extension);
    auto stream = std::make_unique<juce::FileOutputStream> (file);
    std::unique_ptr<juce::AudioFormatWriter> writer (format->createWriterFor (stream.get(), kRate, 2, 16, {}, 0));
    // The writer now owns the stream and deletes it, so the unique_ptr has to let go or it would
    // be deleted twice.
    stream.release();

    // Music-like material: two detuned tones under slowly moving noise.
    constexpr int chunk = 44100;
    juce::AudioBuffer<float> audio (2, chunk);
    juce::Random random (5);
    // 44100 x 300 = 13,230,000 frames, written as 300 chunks of one second.
    const int total = (int) (kRate * kSeconds);
    for (int done = 0; done < total; done += chunk)
    {
        for (int i = 0; i < chunk; ++i)
        {
            // Time counts from the start of the file, not of the chunk, so the tones run on
            // without a phase jump at chunk borders.
            const double t = (done + i) / kRate;
            const float noise = 0.05f * (random.nextFloat() - 0.5f);
            audio.setSample (0, i, 0.3f * (float) std::sin (juce::MathConstants<double>::twoPi * 220.0 * t) + noise);
            // The noise is subtracted here and added on the left, so it cancels in a mono sum. The
            // tones, 1 Hz apart, drift through a full phase cycle each second.
            audio.setSample (1, i, 0.3f * (float) std::sin (juce::MathConstants<double>::twoPi * 221.0 * t) - noise);
        }
        writer->writeFromAudioSampleBuffer (audio, 0, std::min (chunk, total - done));
    }
    // Destroying the writer finishes the file and closes its stream, which must happen before
    // anyone opens it for reading.
    writer.reset();
    files[extension] = file;
    return file;
}

#if ORVANTA_HAVE_EBUR128
/** libebur128 behind the loader's measuring seam. */
class Ebur128Measurer : public orvanta::ILoudnessMeasurer
{
public:
    ~Ebur128Measurer() override
    {
        // The state stays null if prepare never ran, and there is then nothing to free.
        if (state != nullptr)
            ebur128_destroy (&state);
    }
    // Creates the state that process and getIntegratedLufs pass to the library, so it has to come
    // first. The mode asks for integrated loudness, and the rate is cut to a whole number.
    void prepare (double sampleRate) override { state = ebur128_init (2, (unsigned long) sampleRate, EBUR128_MODE_I); }
    void process (const float* left, const float* right, int numSamples) override
    {
        // The library takes interleaved frames, while the loader hands over separate channels. The
        // vector is kept between calls, so it allocates only when a block is larger than any
        // before.
        interleaved.resize ((size_t) numSamples * 2);
        for (int i = 0; i < numSamples; ++i)
        {
            interleaved[(size_t) i * 2] = left[i];
            interleaved[(size_t) i * 2 + 1] = right[i];
        }
        // The count is in frames, not in single values: 512 frames are 1024 floats in the vector.
        ebur128_add_frames_float (state, interleaved.data(), (size_t) numSamples);
    }
    float getIntegratedLufs() const override
    {
        // Stays the answer if the call below fails without writing a value.
        double lufs = -100.0;
        ebur128_loudness_global (state, &lufs);
        return (float) lufs;
    }

private:
    ebur128_state* state = nullptr;
    std::vector<float> interleaved;
};
#endif

void analyse (benchmark::State& state, const juce::String& extension, orvanta::LoudnessMeasurerFactory factory)
{
    const auto file = benchFile (extension);
    // One loader serves all iterations, so creating it is not part of the measured time.
    orvanta::ReferenceFileLoader loader (std::move (factory));
    orvanta::ReferenceLoadResult result;

    for (auto _ : state)
    {
        // The work happens on the loader's thread, so the loop polls for the result. The 1 ms
        // sleep can add about that much to each analysis, little against a result given in
        // seconds.
        loader.loadFile (file.getFullPathName());
        while (! loader.takeFileInfo (result))
            juce::Thread::sleep (1);
        if (! result.ok)
            state.SkipWithError ("analysis failed");
    }
    // Taken from the last iteration; each one analyses the same file.
    state.counters["lufs"] = result.integratedLufs;
}

void analyseWithoutLoudness (benchmark::State& state, const char* extension)
{
    // The empty factory supplies no loudness measurer, which leaves this as the baseline for the
    // variant that does.
    analyse (state, extension, {});
}

#if ORVANTA_HAVE_EBUR128
void analyseWithLibEbur128 (benchmark::State& state, const char* extension)
{
    // Each call of the factory makes a new measurer, so no loudness state carries over from one to
    // the next.
    analyse (state, extension, [] { return std::make_unique<Ebur128Measurer>(); });
}
#endif

/** ffmpeg -af ebur128 on the same file, as a child process. */
void ffmpegEbur128 (benchmark::State& state, const char* extension)
{
    const juce::File ffmpeg ("/usr/bin/ffmpeg");
    if (! ffmpeg.existsAsFile())
    {
        state.SkipWithError ("ffmpeg is not installed");
        return;
    }

    const auto file = benchFile (extension);
    for (auto _ : state)
    {
        juce::ChildProcess process;
        // The null output discards the decoded audio, so no encoding or file writing is timed. The
        // filter reports on stderr, which is why that stream is captured below.
        const juce::StringArray args { ffmpeg.getFullPathName(), "-nostats", "-hide_banner", "-i",
                                       file.getFullPathName(), "-af", "ebur128", "-f", "null", "-" };
        if (! process.start (args, juce::ChildProcess::wantStdErr))
        {
            state.SkipWithError ("ffmpeg did not start");
            return;
        }
        // Reading until the output ends comes before waiting: a child blocked on a full pipe would
        // never exit.
        const auto output = process.readAllProcessOutput();
        process.waitForProcessToFinish (60000);
        if (process.getExitCode() != 0)
            state.SkipWithError ("ffmpeg failed");
        // "I:         -13.2 LUFS" in the summary.
        const auto summary = output.fromLastOccurrenceOf ("Integrated loudness:", false, false);
        // Parsing stops at the first character that is not part of the number, so "-13.2 LUFS"
        // gives -13.2.
        state.counters["lufs"] = summary.fromFirstOccurrenceOf ("I:", false, false).trim().getDoubleValue();
    }
}

/** The pass that finds a compressed file's real length before the analysis:
    the share of the analysis time that a file's header cannot be trusted for. */
void countDecodedFrames (benchmark::State& state, const char* extension)
{
    const auto file = benchFile (extension);
    // Any extension other than "flac" is treated as Ogg Vorbis.
    const auto codec = juce::String (extension) == "flac" ? orvanta::CompressedCodec::flac
                                                          : orvanta::CompressedCodec::oggVorbis;
    for (auto _ : state)
    {
        const auto frames = orvanta::countDecodedFrames (file, codec, [] { return false; });
        // A missing result becomes 0 and so fails the same check as a wrong count; the right one
        // is 13,230,000 frames, as benchFile wrote.
        if (frames.value_or (0) != (juce::int64) (kRate * kSeconds))
            state.SkipWithError ("wrong frame count");
    }
}

// Real time is needed because the benchmark's own thread mostly sleeps while the loader works, so
// its CPU time would say little. The fixed count of three keeps these long runs bounded.
BENCHMARK_CAPTURE (analyseWithoutLoudness, wav, "wav")->Unit (benchmark::kSecond)->UseRealTime()->Iterations (3);
BENCHMARK_CAPTURE (analyseWithoutLoudness, flac, "flac")->Unit (benchmark::kSecond)->UseRealTime()->Iterations (3);
BENCHMARK_CAPTURE (analyseWithoutLoudness, ogg, "ogg")->Unit (benchmark::kSecond)->UseRealTime()->Iterations (3);
BENCHMARK_CAPTURE (countDecodedFrames, flac, "flac")->Unit (benchmark::kSecond)->UseRealTime()->Iterations (3);
BENCHMARK_CAPTURE (countDecodedFrames, ogg, "ogg")->Unit (benchmark::kSecond)->UseRealTime()->Iterations (3);
#if ORVANTA_HAVE_EBUR128
BENCHMARK_CAPTURE (analyseWithLibEbur128, wav, "wav")->Unit (benchmark::kSecond)->UseRealTime()->Iterations (3);
BENCHMARK_CAPTURE (analyseWithLibEbur128, flac, "flac")->Unit (benchmark::kSecond)->UseRealTime()->Iterations (3);
#endif
// The work is done in a child process, whose CPU time is not the benchmark thread's, so wall-clock
// time is used here too. Starting the process is included in it.
BENCHMARK_CAPTURE (ffmpegEbur128, wav, "wav")->Unit (benchmark::kSecond)->UseRealTime()->Iterations (3);
BENCHMARK_CAPTURE (ffmpegEbur128, flac, "flac")->Unit (benchmark::kSecond)->UseRealTime()->Iterations (3);
} // namespace
