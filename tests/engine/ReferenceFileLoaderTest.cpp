#include "engine/ReferenceFileLoader.h"

#include "support/ReferenceBufferProbe.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <optional>
#include <tuple>
#include <utility>
#include <vector>

#if ORVANTA_HAVE_EBUR128
    #include <ebur128.h>
#endif

namespace orvanta::test
{

namespace
{
constexpr int kResultTimeoutMs = 20000;

/** Polls until done() holds or the time is up; returns the milliseconds it took. */
std::optional<double> waitUntil (const std::function<bool()>& done, int timeoutMs = kResultTimeoutMs)
{
    const auto start = juce::Time::getMillisecondCounterHiRes();
    while (juce::Time::getMillisecondCounterHiRes() - start < timeoutMs)
    {
        if (done())
            return juce::Time::getMillisecondCounterHiRes() - start;
        juce::Thread::sleep (1);
    }
    return std::nullopt;
}

/** The process's peak resident memory so far, in kB. */
long peakResidentKb()
{
    rusage usage {};
    getrusage (RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

std::optional<ReferenceLoadResult> waitForInfo (ReferenceFileLoader& loader, int timeoutMs = kResultTimeoutMs)
{
    ReferenceLoadResult result;
    if (waitUntil ([&] { return loader.takeFileInfo (result); }, timeoutMs))
        return result;
    return std::nullopt;
}

std::unique_ptr<ReferenceBuffer> waitForRegion (ReferenceFileLoader& loader, int timeoutMs = kResultTimeoutMs)
{
    std::unique_ptr<ReferenceBuffer> region;
    waitUntil ([&] { return (region = loader.takeDecodedRegion()) != nullptr; }, timeoutMs);
    return region;
}

#if ORVANTA_HAVE_EBUR128
/** libebur128 behind the loader's measuring seam: the reference the loader's
    figures are compared against. */
class Ebur128Measurer : public ILoudnessMeasurer
{
public:
    ~Ebur128Measurer() override
    {
        if (state != nullptr)
            ebur128_destroy (&state);
    }
    void prepare (double sampleRate) override
    {
        if (state != nullptr)
            ebur128_destroy (&state);
        state = ebur128_init (2, (unsigned long) sampleRate, EBUR128_MODE_I);
    }
    void process (const float* left, const float* right, int numSamples) override
    {
        interleaved.resize ((size_t) numSamples * 2);
        for (int i = 0; i < numSamples; ++i)
        {
            interleaved[(size_t) i * 2] = left[i];
            interleaved[(size_t) i * 2 + 1] = right != nullptr ? right[i] : left[i];
        }
        ebur128_add_frames_float (state, interleaved.data(), (size_t) numSamples);
    }
    float getIntegratedLufs() const override
    {
        double lufs = -HUGE_VAL;
        if (state == nullptr || ebur128_loudness_global (state, &lufs) != EBUR128_SUCCESS || ! std::isfinite (lufs))
            return -100.0f;
        return (float) lufs;
    }

private:
    ebur128_state* state = nullptr;
    std::vector<float> interleaved;
};

LoudnessMeasurerFactory referenceMeasurer()
{
    return [] { return std::make_unique<Ebur128Measurer>(); };
}
#else
LoudnessMeasurerFactory referenceMeasurer()
{
    return {};
}
#endif

/** The test audio: a 997 Hz tone on the left, a quieter 220 Hz tone on the
    right, and a short louder burst so that the overview is not flat. */
juce::AudioBuffer<float> makeTestAudio (int channels, double rate, double seconds)
{
    const int length = (int) std::lround (rate * seconds);
    juce::AudioBuffer<float> audio (channels, length);
    for (int i = 0; i < length; ++i)
    {
        const double t = i / rate;
        const float burst = (t > 0.5 && t < 0.7) ? 1.6f : 1.0f;
        audio.setSample (0, i, burst * 0.3f * (float) std::sin (juce::MathConstants<double>::twoPi * 997.0 * t));
        if (channels > 1)
            audio.setSample (1, i, 0.15f * (float) std::sin (juce::MathConstants<double>::twoPi * 220.0 * t));
    }
    return audio;
}

/** The overview as the loader defines it, computed from the audio in memory. */
void expectedPeaks (const juce::AudioBuffer<float>& audio, std::vector<float>& lo, std::vector<float>& hi)
{
    lo.assign (ReferenceLoadResult::kNumPeakBuckets, 0.0f);
    hi.assign (ReferenceLoadResult::kNumPeakBuckets, 0.0f);
    const int length = audio.getNumSamples();
    const double scale = ReferenceLoadResult::kNumPeakBuckets / (double) length;
    for (int i = 0; i < length; ++i)
    {
        const float l = audio.getSample (0, i);
        const float r = audio.getSample (audio.getNumChannels() > 1 ? 1 : 0, i);
        const float v = (l + r) * 0.5f;
        const int b = juce::jlimit (0, ReferenceLoadResult::kNumPeakBuckets - 1, (int) (i * scale));
        lo[(size_t) b] = std::min (lo[(size_t) b], v);
        hi[(size_t) b] = std::max (hi[(size_t) b], v);
    }
}

float measureDirectly (const LoudnessMeasurerFactory& factory, const juce::AudioBuffer<float>& audio, double rate)
{
    auto meter = factory();
    meter->prepare (rate);
    const auto* left = audio.getReadPointer (0);
    const auto* right = audio.getReadPointer (audio.getNumChannels() > 1 ? 1 : 0);
    meter->process (left, right, audio.getNumSamples());
    return meter->getIntegratedLufs();
}

/** Rewrites the 36-bit total-samples field of a FLAC file's STREAMINFO block,
    which JUCE's writer puts right after the "fLaC" marker. */
bool patchFlacTotalSamples (juce::MemoryBlock& bytes, juce::uint64 totalSamples)
{
    constexpr size_t kFieldByte = 4 + 4 + 13; // marker, block header, 108 bits into the block
    auto* data = static_cast<juce::uint8*> (bytes.getData());
    if (bytes.getSize() < kFieldByte + 5 || std::memcmp (data, "fLaC", 4) != 0 || (data[4] & 0x7f) != 0)
        return false;
    data[kFieldByte] = (juce::uint8) ((data[kFieldByte] & 0xf0) | ((totalSamples >> 32) & 0x0f));
    for (int i = 0; i < 4; ++i)
        data[kFieldByte + 1 + (size_t) i] = (juce::uint8) (totalSamples >> (24 - 8 * i));
    return true;
}

/** Ogg's page checksum: CRC-32 with polynomial 0x04c11db7, unreflected, from 0. */
juce::uint32 oggPageChecksum (const juce::uint8* page, size_t size)
{
    juce::uint32 crc = 0;
    for (size_t i = 0; i < size; ++i)
    {
        crc ^= (juce::uint32) page[i] << 24;
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 0x80000000u) != 0 ? (crc << 1) ^ 0x04c11db7u : crc << 1;
    }
    return crc;
}

/** Sets the granule position (the sample count at its end) of an Ogg file's
    last page and recomputes that page's checksum, so the decoder trusts it. */
bool patchOggFinalGranule (juce::MemoryBlock& bytes, juce::uint64 granule)
{
    constexpr size_t kHeaderBytes = 27, kGranuleAt = 6, kChecksumAt = 22, kSegmentCountAt = 26;
    auto* data = static_cast<juce::uint8*> (bytes.getData());
    std::optional<size_t> lastPage;
    size_t lastSize = 0;
    for (size_t at = 0; at + kHeaderBytes <= bytes.getSize();)
    {
        if (std::memcmp (data + at, "OggS", 4) != 0)
            return false;
        const size_t segments = data[at + kSegmentCountAt];
        size_t size = kHeaderBytes + segments;
        for (size_t i = 0; i < segments; ++i)
            size += data[at + kHeaderBytes + i];
        lastPage = at;
        lastSize = size;
        at += size;
    }
    if (! lastPage)
        return false;

    auto* page = data + *lastPage;
    for (int i = 0; i < 8; ++i)
        page[kGranuleAt + (size_t) i] = (juce::uint8) (granule >> (8 * i));
    std::memset (page + kChecksumAt, 0, 4);
    const auto crc = oggPageChecksum (page, lastSize);
    for (int i = 0; i < 4; ++i)
        page[kChecksumAt + (size_t) i] = (juce::uint8) (crc >> (8 * i));
    return true;
}

class ReferenceFileLoaderTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A name of this test's own: ctest runs the cases as parallel
        // processes, and a shared name let one case delete another's files.
        folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                     .getChildFile ("orvanta-reference-test-" + juce::Uuid().toString());
        ASSERT_TRUE (folder.createDirectory().wasOk());
    }
    void TearDown() override { folder.deleteRecursively(); }

    /** Writes audio with JUCE's writer for the file's extension. */
    juce::File writeFile (const juce::String& name, const juce::AudioBuffer<float>& audio, double rate, int bits = 16)
    {
        auto file = folder.getChildFile (name);
        juce::AudioFormatManager formats;
        formats.registerBasicFormats();
        auto* format = formats.findFormatForFileExtension (file.getFileExtension());
        EXPECT_NE (format, nullptr) << name;
        if (format == nullptr)
            return file;

        auto stream = std::make_unique<juce::FileOutputStream> (file);
        const int quality = format->getQualityOptions().isEmpty() ? 0 : format->getQualityOptions().size() - 1;
        std::unique_ptr<juce::AudioFormatWriter> writer (
            format->createWriterFor (stream.get(), rate, (unsigned int) audio.getNumChannels(), bits, {}, quality));
        EXPECT_NE (writer, nullptr) << name;
        if (writer == nullptr)
            return file;
        stream.release();
        writer->writeFromAudioSampleBuffer (audio, 0, audio.getNumSamples());
        return file;
    }

    /** The file's audio as JUCE's reader for its extension decodes it. */
    static juce::AudioBuffer<float> readBack (const juce::File& file)
    {
        juce::AudioFormatManager formats;
        formats.registerBasicFormats();
        std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (file));
        EXPECT_NE (reader, nullptr);
        if (reader == nullptr)
            return {};
        juce::AudioBuffer<float> audio ((int) reader->numChannels, (int) reader->lengthInSamples);
        reader->read (&audio, 0, audio.getNumSamples(), 0, true, reader->numChannels > 1);
        return audio;
    }

    juce::File folder;
};
} // namespace

//==============================================================================
TEST_F (ReferenceFileLoaderTest, AnalysesEveryBasicFormat)
{
    struct Case
    {
        const char* extension;
        int channels;
        double rate;
        float peakTolerance; // 16-bit rounding, or the lossy codec's error
    };
    const Case cases[] = {
        { "wav", 2, 44100.0, 1.0e-4f },  { "wav", 1, 48000.0, 1.0e-4f },  { "wav", 2, 96000.0, 1.0e-4f },
        { "flac", 2, 48000.0, 1.0e-4f }, { "flac", 1, 44100.0, 1.0e-4f }, { "aiff", 2, 48000.0, 1.0e-4f },
        { "aiff", 1, 96000.0, 1.0e-4f }, { "ogg", 2, 44100.0, 0.05f },    { "ogg", 1, 48000.0, 0.05f },
    };

    // The loader measures with the product's meter; libebur128 on the same
    // decoded audio is the reference it must agree with.
    const auto measurer = referenceMeasurer();
    ReferenceFileLoader loader;

    for (const auto& c : cases)
    {
        const juce::String what = juce::String (c.extension) + " " + juce::String (c.channels) + " ch "
                                  + juce::String (c.rate);
        const auto audio = makeTestAudio (c.channels, c.rate, 3.0);
        const auto file = writeFile ("tone-" + juce::String (c.channels) + "-" + juce::String ((int) c.rate) + "."
                                         + c.extension,
                                     audio, c.rate);

        loader.loadFile (file.getFullPathName());
        const auto info = waitForInfo (loader);
        ASSERT_TRUE (info.has_value()) << what;
        ASSERT_TRUE (info->ok) << what << ": " << info->errorText;
        EXPECT_TRUE (info->errorText.isEmpty()) << what;
        EXPECT_EQ (info->path, file.getFullPathName());
        EXPECT_EQ (info->sampleRate, c.rate) << what;
        EXPECT_EQ (info->numChannels, c.channels) << what;
        EXPECT_NEAR (info->durationSeconds, 3.0, 1.0e-9) << what;

        // The same audio, decoded directly: the overview matches it exactly and
        // its loudness within 0.1 LU; against the audio before encoding the
        // overview is off only by the codec's error.
        const auto decoded = readBack (file);
        std::vector<float> lo, hi, sourceLo, sourceHi;
        expectedPeaks (decoded, lo, hi);
        expectedPeaks (audio, sourceLo, sourceHi);
        ASSERT_EQ (info->peakMin.size(), lo.size());
        ASSERT_EQ (info->peakMax.size(), hi.size());
        float worst = 0.0f, worstAgainstSource = 0.0f;
        for (size_t b = 0; b < lo.size(); ++b)
        {
            worst = std::max ({ worst, std::abs (info->peakMin[b] - lo[b]), std::abs (info->peakMax[b] - hi[b]) });
            worstAgainstSource = std::max ({ worstAgainstSource, std::abs (info->peakMin[b] - sourceLo[b]),
                                             std::abs (info->peakMax[b] - sourceHi[b]) });
        }
        EXPECT_EQ (worst, 0.0f) << what;
        EXPECT_LT (worstAgainstSource, c.peakTolerance) << what;

        // The same decoded audio fed to the meter in one go: chunking, channel
        // handling and rate must not change the figure.
        EXPECT_NEAR (info->integratedLufs, measureDirectly (makeLoudnessMeterMeasurer(), decoded, c.rate), 0.1f)
            << what;
        // libebur128 as the outside reference. The meter refreshes its
        // integrated reading once a second, so up to the last 0.9 s of a file is
        // not in it; on these 3 s files with a loud burst that moves the figure
        // by up to about 0.13 LU.
        if (measurer)
            EXPECT_NEAR (info->integratedLufs, measureDirectly (measurer, decoded, c.rate), 0.2f) << what;
    }
}

TEST_F (ReferenceFileLoaderTest, LoudnessComesFromTheProductMeterOrIsNoReading)
{
    // Half a second holds no complete gating block: no integrated reading.
    ReferenceFileLoader loader;
    loader.loadFile (writeFile ("short.wav", makeTestAudio (2, 48000.0, 0.5), 48000.0).getFullPathName());
    auto info = waitForInfo (loader);
    ASSERT_TRUE (info.has_value());
    EXPECT_TRUE (info->ok);
    EXPECT_EQ (info->integratedLufs, -100.0f);

    // A -20 dBFS 1 kHz sine in both channels reads -20 LUFS (within the K-weighting's 0.1 dB).
    juce::AudioBuffer<float> sine (2, 48000 * 4);
    for (int i = 0; i < sine.getNumSamples(); ++i)
    {
        const float v = 0.1f * (float) std::sin (juce::MathConstants<double>::twoPi * 1000.0 * i / 48000.0);
        sine.setSample (0, i, v);
        sine.setSample (1, i, v);
    }
    loader.loadFile (writeFile ("sine.wav", sine, 48000.0).getFullPathName());
    info = waitForInfo (loader);
    ASSERT_TRUE (info.has_value());
    ASSERT_TRUE (info->ok);
    EXPECT_NEAR (info->integratedLufs, -20.0f, 0.15f);

    // An injected measurer replaces the meter; one that returns null gives no reading.
    ReferenceFileLoader unmeasured ([] { return std::unique_ptr<ILoudnessMeasurer>(); });
    unmeasured.loadFile (writeFile ("sine2.wav", sine, 48000.0).getFullPathName());
    info = waitForInfo (unmeasured);
    ASSERT_TRUE (info.has_value());
    EXPECT_EQ (info->integratedLufs, -100.0f);
}

//==============================================================================
TEST_F (ReferenceFileLoaderTest, RegionsAreClampedResampledAndCopied)
{
    // 90 s of mono at 44.1 kHz: a slow ramp, so every sample is distinct enough
    // to find its position, and smooth enough to resample cleanly.
    constexpr double rate = 44100.0;
    const int length = (int) (rate * 90.0);
    juce::AudioBuffer<float> audio (1, length);
    for (int i = 0; i < length; ++i)
        audio.setSample (0, i, 0.5f * (float) std::sin (juce::MathConstants<double>::twoPi * 50.0 * i / rate));
    const auto file = writeFile ("long.wav", audio, rate, 24);

    ReferenceFileLoader loader;
    loader.loadFile (file.getFullPathName());
    const auto info = waitForInfo (loader);
    ASSERT_TRUE (info.has_value() && info->ok);
    EXPECT_DOUBLE_EQ (info->durationSeconds, 90.0);

    // What the file holds, as JUCE reads it (24-bit rounding included).
    const auto stored = readBack (file);
    ASSERT_EQ (stored.getNumSamples(), length);

    struct Case
    {
        double start, end, targetRate;
        double expectedStart;
        int expectedLength;
    };
    const Case cases[] = {
        { 10.0, 100.0, 0.0, 10.0, 60 * 44100 },     // at most 60 s, from the clamped start
        { 10.0, 20.0, 48000.0, 10.0, 480000 },      // 441000 samples at 44.1 kHz become 480000 at 48 kHz
        { 10.0, 20.0, 44100.0, 10.0, 441000 },      // equal rates: a copy
        { -5.0, 3.0, 0.0, 0.0, 3 * 44100 },         // a negative start is 0
        { 85.0, 200.0, 22050.0, 85.0, 5 * 22050 },  // the end is the file's end
    };

    for (const auto& c : cases)
    {
        loader.requestRegion (c.start, c.end, c.targetRate);
        const auto region = waitForRegion (loader);
        ASSERT_NE (region, nullptr) << c.start << ".." << c.end;
        EXPECT_DOUBLE_EQ (region->regionStart, c.expectedStart);
        EXPECT_EQ (region->sourceSampleRate, rate);
        EXPECT_EQ (region->audio.getNumChannels(), 2);
        EXPECT_EQ (region->audio.getNumSamples(), c.expectedLength) << c.start << ".." << c.end;

        // A mono file plays on both channels.
        const int n = region->audio.getNumSamples();
        const auto bytes = sizeof (float) * (size_t) n;
        EXPECT_EQ (std::memcmp (region->audio.getReadPointer (0), region->audio.getReadPointer (1), bytes), 0);

        const double outRate = c.targetRate > 0.0 ? c.targetRate : rate;
        const int first = (int) (c.expectedStart * rate);
        if (outRate == rate)
        {
            // Bit-identical to what the file holds.
            EXPECT_EQ (std::memcmp (region->audio.getReadPointer (0), stored.getReadPointer (0, first), bytes), 0);
        }
        else
        {
            // Resampled: sample k is the file's sound k * rate / outRate
            // samples into the region, with no delay of the resampler's own.
            float worst = 0.0f;
            for (int k = 100; k < n - 100; k += 101)
            {
                const double source = first + k * rate / outRate;
                const float expected =
                    0.5f * (float) std::sin (juce::MathConstants<double>::twoPi * 50.0 * source / rate);
                worst = std::max (worst, std::abs (region->audio.getSample (0, k) - expected));
            }
            EXPECT_LT (worst, 1.0e-4f) << "resampled to " << outRate;
        }
    }

    // Regions that clamp to nothing are dropped.
    for (const auto& bad : { std::pair { 100.0, 200.0 }, std::pair { 30.0, 20.0 } })
    {
        loader.requestRegion (bad.first, bad.second, 48000.0);
        EXPECT_EQ (waitForRegion (loader, 500), nullptr) << bad.first << ".." << bad.second;
    }
}

//==============================================================================
namespace
{
/** Amplitude and phase of the component of y at frequency f, taking y[j] as
    the moment t0 + j / rate; phase 0 is A sin (2 pi f t). Exact over a whole
    number of cycles. */
std::pair<double, double> fitSine (const float* y, int n, double f, double rate, double t0)
{
    double s = 0.0, c = 0.0;
    for (int j = 0; j < n; ++j)
    {
        const double angle = juce::MathConstants<double>::twoPi * f * (t0 + j / rate);
        s += y[j] * std::sin (angle);
        c += y[j] * std::cos (angle);
    }
    return { 2.0 * std::sqrt (s * s + c * c) / n, std::atan2 (c, s) };
}
} // namespace

TEST_F (ReferenceFileLoaderTest, ResampledRegionsKeepLevelTimeAndPitchAndFoldNothingBack)
{
    // Each file holds a 1 kHz sine for 10.5 s, then one second of each other
    // sine. 10 s in the middle of the first are one region, the middle half of
    // each other second one more: the resampler meets the same sine on both
    // sides of a region's edges.
    constexpr float kAmplitude = 0.5f;
    constexpr double kLongSeconds = 10.0;
    constexpr double kLongTone = kLongSeconds + 0.5;
    const std::vector<double> heard { 5000.0, 10000.0, 15000.0, 18000.0, 20000.0 };
    struct Case
    {
        double fileRate, hostRate;
        std::vector<double> aboveHostNyquist;
    };
    const Case cases[] = {
        { 44100.0, 48000.0, {} },
        { 88200.0, 48000.0, { 30000.0, 40000.0 } },
        { 96000.0, 48000.0, { 30000.0, 40000.0 } },
        { 48000.0, 44100.0, { 23000.0 } },
        { 96000.0, 44100.0, { 23000.0, 30000.0, 40000.0 } },
    };

    ReferenceFileLoader loader;
    for (const auto& c : cases)
    {
        const auto rates = juce::String (c.fileRate) + " Hz at " + juce::String (c.hostRate) + " Hz";
        std::vector<double> tones { 1000.0 };
        tones.insert (tones.end(), heard.begin(), heard.end());
        tones.insert (tones.end(), c.aboveHostNyquist.begin(), c.aboveHostNyquist.end());

        const double fileSeconds = kLongTone + (double) tones.size() - 1.0;
        juce::AudioBuffer<float> audio (2, (int) std::lround (fileSeconds * c.fileRate));
        for (int i = 0; i < audio.getNumSamples(); ++i)
        {
            const double t = i / c.fileRate;
            const auto segment = t < kLongTone ? 0 : 1 + (size_t) (t - kLongTone);
            const auto v = kAmplitude * (float) std::sin (juce::MathConstants<double>::twoPi * tones[segment] * t);
            audio.setSample (0, i, v);
            audio.setSample (1, i, -v);
        }
        loader.loadFile (
            writeFile ("tones-" + juce::String ((int) c.fileRate) + "-" + juce::String ((int) c.hostRate) + ".wav",
                       audio, c.fileRate, 24)
                .getFullPathName());
        const auto info = waitForInfo (loader);
        ASSERT_TRUE (info.has_value() && info->ok) << rates;

        for (size_t segment = 0; segment < tones.size(); ++segment)
        {
            const double f = tones[segment];
            const auto what = rates + ", " + juce::String (f) + " Hz";
            const double start = segment == 0 ? 0.25 : kLongTone + (double) segment - 1.0 + 0.25;
            const double length = segment == 0 ? kLongSeconds : 0.5;
            loader.requestRegion (start, start + length, c.hostRate);
            const auto region = waitForRegion (loader);
            ASSERT_NE (region, nullptr) << what;

            // A region lasts as long at the host's rate as in the file.
            const int n = region->audio.getNumSamples();
            ASSERT_EQ (n, (int) std::lround (length * c.hostRate)) << what;

            const auto* left = region->audio.getReadPointer (0);
            const auto* right = region->audio.getReadPointer (1);
            if (f >= c.hostRate / 2.0)
            {
                // Nothing of it may fold back below the host's Nyquist frequency.
                const float peak = std::max (juce::FloatVectorOperations::findMaximum (left, n),
                                             -juce::FloatVectorOperations::findMinimum (left, n));
                const double peakDb = juce::Decibels::gainToDecibels ((double) peak / kAmplitude, -200.0);
                RecordProperty ((rates + " " + juce::String (f)).toStdString(), juce::String (peakDb, 1).toStdString());
                EXPECT_LT (peakDb, -80.0) << what << " folds back";
                continue;
            }

            // Its level, within 0.2 dB.
            const auto [amplitude, phase] = fitSine (left, n, f, c.hostRate, start);
            const double levelDb = juce::Decibels::gainToDecibels (amplitude / kAmplitude);
            RecordProperty ((rates + " " + juce::String (f)).toStdString(), juce::String (levelDb, 3).toStdString());
            EXPECT_NEAR (levelDb, 0.0, 0.2) << what;

            // Sample k is the file's sound at start + k / host rate, from the
            // region's first sample to its last: on time, at pitch, with no
            // edge of its own.
            float worst = 0.0f;
            int worstAt = 0;
            for (int k = 0; k < n; ++k)
            {
                const double t = start + k / c.hostRate;
                const auto expected = kAmplitude * (float) std::sin (juce::MathConstants<double>::twoPi * f * t);
                const float error = std::max (std::abs (left[k] - expected), std::abs (right[k] + expected));
                if (error > worst)
                    std::tie (worst, worstAt) = std::tie (error, k);
            }
            EXPECT_LT (worst, 2.0e-3f) << what << ": sample " << worstAt << " of " << n << " is off by " << worst;

            if (segment == 0)
            {
                // The pitch, from the phase over its first and last second.
                const int second = (int) c.hostRate;
                const auto first = fitSine (left, second, f, c.hostRate, start);
                const auto last = fitSine (left + n - second, second, f, c.hostRate, start + kLongSeconds - 1.0);
                const double drift = std::remainder (last.second - first.second, juce::MathConstants<double>::twoPi);
                const double pitch = f + drift / (juce::MathConstants<double>::twoPi * (kLongSeconds - 1.0));
                RecordProperty ((rates + " pitch").toStdString(), juce::String (pitch, 4).toStdString());
                EXPECT_NEAR (pitch, f, 1.0e-3) << what;
            }
        }
    }
}

//==============================================================================
TEST_F (ReferenceFileLoaderTest, BadFilesEndInTheirMessageWithinASecond)
{
    const auto good = writeFile ("good.wav", makeTestAudio (2, 48000.0, 2.0), 48000.0);
    const auto goodFlac = writeFile ("good.flac", makeTestAudio (2, 48000.0, 2.0), 48000.0);
    juce::MemoryBlock flacBytes;
    ASSERT_TRUE (goodFlac.loadFileAsData (flacBytes));

    const auto text = folder.getChildFile ("text.wav");
    text.replaceWithText ("This is not audio at all, just a note that was renamed.\n");

    const auto headerOnlyFlac = folder.getChildFile ("header-only.flac");
    headerOnlyFlac.replaceWithData (flacBytes.getData(), 30);

    // A WAV header claiming a 2 GHz rate and a billion samples, and no data.
    auto craftedHeader = [] (juce::uint32 rate, juce::uint32 dataBytes)
    {
        juce::MemoryOutputStream out;
        out.write ("RIFF", 4);
        out.writeInt ((int) (36 + dataBytes));
        out.write ("WAVEfmt ", 8);
        out.writeInt (16);
        out.writeShort (1);              // PCM
        out.writeShort (2);              // channels
        out.writeInt ((int) rate);
        out.writeInt ((int) (rate * 4)); // bytes a second
        out.writeShort (4);              // bytes a frame
        out.writeShort (16);
        out.write ("data", 4);
        out.writeInt ((int) dataBytes);
        return out.getMemoryBlock();
    };
    const auto crafted = folder.getChildFile ("crafted.wav");
    const auto craftedBytes = craftedHeader (2000000000u, 4000000000u);
    ASSERT_EQ (craftedBytes.getSize(), 44u);
    crafted.replaceWithData (craftedBytes.getData(), craftedBytes.getSize());
    const auto craftedPlausibleRate = folder.getChildFile ("crafted-48k.wav");
    const auto plausibleBytes = craftedHeader (48000u, 4000000000u);
    craftedPlausibleRate.replaceWithData (plausibleBytes.getData(), plausibleBytes.getSize());
    const auto empty = folder.getChildFile ("empty.wav");
    const auto emptyBytes = craftedHeader (48000u, 0u);
    empty.replaceWithData (emptyBytes.getData(), emptyBytes.getSize());

    const auto fifo = folder.getChildFile ("fifo.wav");
    ASSERT_EQ (::mkfifo (fifo.getFullPathName().toRawUTF8(), 0600), 0);

    const auto m4a = folder.getChildFile ("song.m4a");
    ASSERT_TRUE (good.copyFileTo (m4a));
    const auto directory = folder.getChildFile ("folder.wav");
    ASSERT_TRUE (directory.createDirectory().wasOk());

    const juce::String unreadable = "Unsupported or unreadable file";
    struct Case
    {
        juce::String path, expectedError;
    };
    const Case cases[] = {
        { text.getFullPathName(), unreadable },
        { headerOnlyFlac.getFullPathName(), unreadable },
        { crafted.getFullPathName(), unreadable },
        { craftedPlausibleRate.getFullPathName(), unreadable },
        { empty.getFullPathName(), "File contains no audio" },
        { fifo.getFullPathName(), unreadable },
        { folder.getChildFile ("missing.wav").getFullPathName(), unreadable },
        { m4a.getFullPathName(), unreadable },
        { directory.getFullPathName(), unreadable },
        { "relative/path.wav", unreadable },
        { {}, unreadable },
    };

    const int liveBefore = ReferenceBufferProbe::getLiveCount();
    const long peakBefore = peakResidentKb();
    ReferenceFileLoader loader;
    for (const auto& c : cases)
    {
        loader.loadFile (c.path);
        std::optional<ReferenceLoadResult> info;
        const auto took = waitUntil (
            [&]
            {
                ReferenceLoadResult r;
                if (loader.takeFileInfo (r))
                    info = r;
                return info.has_value();
            },
            1000);
        ASSERT_TRUE (took.has_value()) << c.path << " gave no result within a second";
        EXPECT_FALSE (info->ok) << c.path;
        EXPECT_EQ (info->errorText, c.expectedError) << c.path;
        EXPECT_EQ (info->path, c.path);

        // A failed file has no region to decode.
        loader.requestRegion (0.0, 10.0, 48000.0);
        EXPECT_EQ (waitForRegion (loader, 50), nullptr) << c.path;
    }
    EXPECT_EQ (ReferenceBufferProbe::getLiveCount(), liveBefore);
    // Headers claiming gigabytes of audio allocated nothing of the kind.
    EXPECT_LT (peakResidentKb() - peakBefore, 64 * 1024);

    // A FLAC file cut in half still finishes promptly; whatever it reports, the
    // loader keeps working afterwards.
    const auto halfFlac = folder.getChildFile ("half.flac");
    halfFlac.replaceWithData (flacBytes.getData(), flacBytes.getSize() / 2);
    loader.loadFile (halfFlac.getFullPathName());
    ASSERT_TRUE (waitForInfo (loader, 1000).has_value());
    loader.loadFile (good.getFullPathName());
    const auto info = waitForInfo (loader);
    ASSERT_TRUE (info.has_value());
    EXPECT_TRUE (info->ok);
}

//==============================================================================
TEST_F (ReferenceFileLoaderTest, CompressedHeadersThatClaimTooMuchLoadWithTheirTrueLength)
{
    // Two seconds of real audio in each file; the headers claim up to 4.29
    // billion samples. JUCE's readers pad past the real data with zeros, so
    // only the decoded data can say how long the file is.
    constexpr double kRate = 48000.0;
    constexpr int kRealSamples = 96000;
    const auto audio = makeTestAudio (2, kRate, 2.0);
    const auto flac = writeFile ("real.flac", audio, kRate);
    const auto ogg = writeFile ("real.ogg", audio, kRate);
    juce::MemoryBlock flacBytes, oggBytes;
    ASSERT_TRUE (flac.loadFileAsData (flacBytes));
    ASSERT_TRUE (ogg.loadFileAsData (oggBytes));

    struct Case
    {
        const char* name;
        bool isFlac;
        juce::uint64 claimedSamples;
    };
    const Case cases[] = {
        { "all-ones.flac", true, 0xffffffffu },
        { "349s.flac", true, 16777216u },
        { "double.flac", true, 2 * kRealSamples },
        { "all-ones.ogg", false, 0xffffffffu },
        { "349s.ogg", false, 16777216u },
        { "double.ogg", false, 2 * kRealSamples },
    };

    const long peakBefore = peakResidentKb();
    ReferenceFileLoader loader;
    for (const auto& c : cases)
    {
        auto bytes = c.isFlac ? flacBytes : oggBytes;
        ASSERT_TRUE (c.isFlac ? patchFlacTotalSamples (bytes, c.claimedSamples)
                              : patchOggFinalGranule (bytes, c.claimedSamples))
            << c.name;
        const auto liar = folder.getChildFile (c.name);
        ASSERT_TRUE (liar.replaceWithData (bytes.getData(), bytes.getSize()));
        {
            // The lie reaches JUCE's reader: the file is worth testing.
            juce::AudioFormatManager formats;
            formats.registerBasicFormats();
            std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (liar));
            ASSERT_NE (reader, nullptr) << c.name;
            ASSERT_GT (reader->lengthInSamples, kRealSamples) << c.name;
        }

        loader.loadFile (liar.getFullPathName());
        const auto info = waitForInfo (loader, 1000);
        ASSERT_TRUE (info.has_value()) << c.name << " gave no result within a second";
        ASSERT_TRUE (info->ok) << c.name << ": " << info->errorText;
        EXPECT_NEAR (info->durationSeconds, kRealSamples / kRate, 1.0e-9) << c.name;

        // The overview spans the real audio only: its last bucket is not silence.
        ASSERT_EQ (info->peakMax.size(), (size_t) ReferenceLoadResult::kNumPeakBuckets);
        EXPECT_GT (info->peakMax.back(), 0.01f) << c.name;

        // A region asked for past the end stops at the real end.
        loader.requestRegion (0.0, 30.0, kRate);
        const auto region = waitForRegion (loader, 1000);
        ASSERT_NE (region, nullptr) << c.name;
        EXPECT_EQ (region->audio.getNumSamples(), kRealSamples) << c.name;
    }
    EXPECT_LT (peakResidentKb() - peakBefore, 64 * 1024);
}

TEST_F (ReferenceFileLoaderTest, OnlyTheNewestRequestPublishes)
{
    // Long enough that the first analysis is still running when the second arrives.
    const auto a = writeFile ("a.wav", makeTestAudio (2, 48000.0, 60.0), 48000.0);
    const auto b = writeFile ("b.wav", makeTestAudio (1, 44100.0, 1.0), 44100.0);

    ReferenceFileLoader loader;
    loader.loadFile (a.getFullPathName());
    loader.loadFile (b.getFullPathName());
    const auto info = waitForInfo (loader);
    ASSERT_TRUE (info.has_value());
    EXPECT_EQ (info->path, b.getFullPathName());
    // A's job stops at its next chunk and publishes nothing, ever.
    EXPECT_FALSE (waitForInfo (loader, 300).has_value());

    // A clear during an analysis: nothing is published afterwards.
    loader.loadFile (a.getFullPathName());
    juce::Thread::sleep (5);
    loader.clear();
    EXPECT_FALSE (waitForInfo (loader, 500).has_value());
    loader.requestRegion (0.0, 1.0, 0.0);
    EXPECT_EQ (waitForRegion (loader, 100), nullptr);
}

TEST_F (ReferenceFileLoaderTest, ARegionRequestNeverCancelsTheAnalysisItNeeds)
{
    const auto a = writeFile ("a.wav", makeTestAudio (2, 48000.0, 20.0), 48000.0);

    ReferenceFileLoader loader;
    loader.loadFile (a.getFullPathName());
    // Asked for before the file's information arrived: ignored, not a cancel.
    loader.requestRegion (0.0, 5.0, 48000.0);
    const auto info = waitForInfo (loader);
    ASSERT_TRUE (info.has_value());
    EXPECT_TRUE (info->ok);

    loader.requestRegion (0.0, 5.0, 48000.0);
    const auto region = waitForRegion (loader);
    ASSERT_NE (region, nullptr);
    EXPECT_EQ (region->audio.getNumSamples(), 5 * 48000);
}

TEST_F (ReferenceFileLoaderTest, DestructionStopsALongJobPromptly)
{
    const auto a = writeFile ("a.wav", makeTestAudio (2, 96000.0, 60.0), 96000.0);
    const int liveBefore = ReferenceBufferProbe::getLiveCount();

    for (int kind = 0; kind < 2; ++kind)
    {
        auto loader = std::make_unique<ReferenceFileLoader>();
        if (kind == 1)
        {
            loader->loadFile (a.getFullPathName());
            ASSERT_TRUE (waitForInfo (*loader).has_value());
            loader->requestRegion (0.0, 60.0, 44100.0);
        }
        else
        {
            loader->loadFile (a.getFullPathName());
        }
        juce::Thread::sleep (5);

        const auto start = juce::Time::getMillisecondCounterHiRes();
        loader.reset();
        EXPECT_LT (juce::Time::getMillisecondCounterHiRes() - start, 1000.0) << (kind == 0 ? "analysis" : "region");
    }
    EXPECT_EQ (ReferenceBufferProbe::getLiveCount(), liveBefore);
}

} // namespace orvanta::test
