#include "engine/ReferenceFileLoader.h"

#include "engine/LoudnessMeter.h"
#include "engine/RegionResampler.h"
#include "services/ValueChecks.h"

#include <algorithm>
#include <cmath>

namespace orvanta
{

namespace
{
constexpr const char* kThreadName = "Orvanta Reference Loader";

/** Reads numSamples samples from position into two channels at offset,
    duplicating a mono file's channel. */
bool readStereo (juce::AudioFormatReader& reader, juce::AudioBuffer<float>& buffer, int offset, juce::int64 position,
                 int numSamples)
{
    float* const channels[] = { buffer.getWritePointer (0, offset), buffer.getWritePointer (1, offset) };
    if (! reader.read (channels, 2, position, numSamples))
        return false;

    if (reader.numChannels == 1)
        buffer.copyFrom (1, offset, buffer, 0, offset, numSamples);
    return true;
}
} // namespace

//==============================================================================
namespace
{
/** The product's own BS.1770 meter behind the loader's measuring seam, so a
    reference file's loudness is the same figure the live meter would show. */
class LoudnessMeterMeasurer : public ILoudnessMeasurer
{
public:
    void prepare (double sampleRate) override { meter.prepare (sampleRate); }
    void process (const float* left, const float* right, int numSamples) override
    {
        meter.process (left, right, numSamples);
    }
    float getIntegratedLufs() const override { return meter.getIntegratedLufs(); }

private:
    LoudnessMeter meter;
};
} // namespace

LoudnessMeasurerFactory makeLoudnessMeterMeasurer()
{
    return [] { return std::make_unique<LoudnessMeterMeasurer>(); };
}

ReferenceFileLoader::ReferenceFileLoader (LoudnessMeasurerFactory factory)
    : juce::Thread (kThreadName), measurerFactory (factory ? std::move (factory) : makeLoudnessMeterMeasurer())
{
    formatManager.registerBasicFormats();
    startThread();
}

ReferenceFileLoader::~ReferenceFileLoader()
{
    signalThreadShouldExit();
    notify();
    stopThread (kStopTimeoutMs);
}

//==============================================================================
void ReferenceFileLoader::loadFile (const juce::String& path)
{
    {
        const juce::ScopedLock sl (lock);
        currentFile = {};
        hasNewResult = false;
        decodedRegion.reset();
    }

    Request request;
    request.kind = Request::loadFile;
    request.path = path;
    submitRequest (std::move (request));
}

void ReferenceFileLoader::requestRegion (double startSeconds, double endSeconds, double targetRate)
{
    Request request;
    {
        const juce::ScopedLock sl (lock);
        if (! currentFile.ok)
            return;
        request.path = currentFile.path;
    }

    request.kind = Request::decodeRegion;
    request.regionStart = startSeconds;
    request.regionEnd = endSeconds;
    request.targetSampleRate = targetRate;
    submitRequest (std::move (request));
}

void ReferenceFileLoader::submitRequest (Request request)
{
    {
        const juce::ScopedLock sl (lock);
        request.generation = ++generationCounter;
        pendingRequest = std::move (request);
    }
    notify();
}

void ReferenceFileLoader::clear()
{
    const juce::ScopedLock sl (lock);
    ++generationCounter;
    pendingRequest = {};
    currentFile = {};
    publishedResult = {};
    hasNewResult = false;
    decodedRegion.reset();
}

bool ReferenceFileLoader::isSuperseded (const Request& request) const
{
    const juce::ScopedLock sl (lock);
    return generationCounter != request.generation;
}

bool ReferenceFileLoader::takeFileInfo (ReferenceLoadResult& out)
{
    const juce::ScopedLock sl (lock);
    if (! hasNewResult)
        return false;

    out = publishedResult;
    hasNewResult = false;
    return true;
}

std::unique_ptr<ReferenceBuffer> ReferenceFileLoader::takeDecodedRegion()
{
    const juce::ScopedLock sl (lock);
    return std::move (decodedRegion);
}

//==============================================================================
void ReferenceFileLoader::run()
{
    while (! threadShouldExit())
    {
        Request request;
        {
            const juce::ScopedLock sl (lock);
            request = pendingRequest;
            pendingRequest.kind = Request::none;
        }

        if (request.kind == Request::none)
        {
            wait (-1);
            continue;
        }

        // Nothing a decoder or an allocation throws may leave this thread:
        // a bad file ends in a message, never in the host going down.
        try
        {
            if (request.kind == Request::loadFile)
                analyseFile (request);
            else if (request.kind == Request::decodeRegion)
                decodeRegion (request);
        }
        catch (...)
        {
            if (request.kind == Request::loadFile)
            {
                ReferenceLoadResult failed;
                failed.path = request.path;
                failed.errorText = kUnreadableText;
                publish (request, failed);
            }
        }
    }
}

std::unique_ptr<juce::AudioFormatReader> ReferenceFileLoader::openReader (const juce::String& path, bool& plausible,
                                                                        std::optional<CompressedCodec>& codec)
{
    plausible = true;
    codec.reset();

    // Only regular files are opened: a FIFO or a device named in a project or
    // a preset would block the loader inside a read.
    if (! ValueChecks::isAbsoluteRegularFile (path))
        return nullptr;

    const juce::File file (path);
    // The format is chosen by extension: some readers accept almost any bytes.
    auto* format = formatManager.findFormatForFileExtension (file.getFileExtension());
    if (format == nullptr)
        return nullptr;

    auto stream = std::make_unique<juce::FileInputStream> (file);
    if (! stream->openedOk())
        return nullptr;

    const auto fileSize = stream->getTotalLength();
    std::unique_ptr<juce::AudioFormatReader> reader (format->createReaderFor (stream.release(), true));
    if (reader == nullptr)
        return nullptr;

    // An uncompressed file must hold every sample its header claims.
    if (! format->isCompressed() && reader->lengthInSamples > 0 && reader->numChannels > 0)
    {
        const auto bytesPerSample = (juce::int64) std::max (1u, (reader->bitsPerSample + 7) / 8);
        const auto bytesPerFrame = bytesPerSample * (juce::int64) reader->numChannels;
        if (reader->lengthInSamples > fileSize / bytesPerFrame)
            plausible = false;
    }

    if (dynamic_cast<juce::FlacAudioFormat*> (format) != nullptr)
        codec = CompressedCodec::flac;
    else if (dynamic_cast<juce::OggVorbisAudioFormat*> (format) != nullptr)
        codec = CompressedCodec::oggVorbis;
    return reader;
}

void ReferenceFileLoader::publish (const Request& request, const ReferenceLoadResult& result)
{
    const juce::ScopedLock sl (lock);
    if (generationCounter != request.generation)
        return;

    publishedResult = result;
    hasNewResult = true;
    if (result.ok)
        currentFile = result;
}

void ReferenceFileLoader::analyseFile (const Request& request)
{
    ReferenceLoadResult result;
    result.path = request.path;

    const auto fail = [&] (const char* text)
    {
        result.errorText = text;
        publish (request, result);
    };

    bool plausible = true;
    std::optional<CompressedCodec> codec;
    auto reader = openReader (request.path, plausible, codec);
    if (reader == nullptr)
        return fail (kUnreadableText);

    const double rate = reader->sampleRate;
    juce::int64 length = reader->lengthInSamples;
    if (! (rate > 0.0) || length < 1 || reader->numChannels < 1)
        return fail (kNoAudioText);

    if (rate < kMinFileSampleRate || rate > kMaxFileSampleRate || ! plausible)
        return fail (kUnreadableText);

    // A compressed header's length is a claim that no file size bounds; the
    // reader would pad a lie with zeros (for hours of "audio" from a few
    // kilobytes). The file holds what its decoder yields, and no more is read.
    if (codec)
    {
        const auto decoded = countDecodedFrames (juce::File (request.path), *codec,
                                                 [this, &request] { return shouldStop (request); });
        if (shouldStop (request))
            return;
        if (! decoded || *decoded < 1)
            return fail (kUnreadableText);
        length = std::min (length, *decoded);
    }

    result.sampleRate = rate;
    result.numChannels = (int) reader->numChannels;
    result.durationSeconds = (double) length / rate;
    result.peakMin.assign (ReferenceLoadResult::kNumPeakBuckets, 0.0f);
    result.peakMax.assign (ReferenceLoadResult::kNumPeakBuckets, 0.0f);

    std::unique_ptr<ILoudnessMeasurer> meter;
    if (measurerFactory)
        meter = measurerFactory();
    if (meter != nullptr)
        meter->prepare (rate);

    juce::AudioBuffer<float> chunk (2, kChunkSamples);
    const double bucketScale = ReferenceLoadResult::kNumPeakBuckets / (double) length;
    constexpr int lastBucket = ReferenceLoadResult::kNumPeakBuckets - 1;

    for (juce::int64 position = 0; position < length;)
    {
        if (shouldStop (request))
            return;

        const int n = (int) std::min<juce::int64> (length - position, kChunkSamples);
        chunk.clear();
        if (! readStereo (*reader, chunk, 0, position, n))
            return fail (kUnreadableText);

        const auto* left = chunk.getReadPointer (0);
        const auto* right = chunk.getReadPointer (1);
        if (meter != nullptr)
            meter->process (left, right, n);

        for (int j = 0; j < n; ++j)
        {
            const float v = (left[j] + right[j]) * 0.5f;
            const int bucket = juce::jlimit (0, lastBucket, (int) ((double) (position + j) * bucketScale));
            result.peakMin[(size_t) bucket] = std::min (result.peakMin[(size_t) bucket], v);
            result.peakMax[(size_t) bucket] = std::max (result.peakMax[(size_t) bucket], v);
        }
        position += n;
    }

    if (meter != nullptr)
        result.integratedLufs = meter->getIntegratedLufs();
    result.ok = true;
    publish (request, result);
}

bool ReferenceFileLoader::readRegion (juce::AudioFormatReader& reader, juce::AudioBuffer<float>& buffer, int offset,
                                      juce::int64 position, int numSamples, const Request& request)
{
    // In chunks, so that an exit or a newer request is noticed quickly.
    for (int done = 0; done < numSamples;)
    {
        if (shouldStop (request))
            return false;

        const int n = std::min (numSamples - done, kChunkSamples);
        if (! readStereo (reader, buffer, offset + done, position + done, n))
            return false;
        done += n;
    }
    return true;
}

void ReferenceFileLoader::decodeRegion (const Request& request)
{
    ReferenceLoadResult file;
    {
        const juce::ScopedLock sl (lock);
        file = currentFile;
    }
    if (! file.ok || file.path != request.path)
        return;

    // The analysis has clamped the duration to what the file holds, and the
    // region is clamped to the duration below.
    bool plausible = true;
    std::optional<CompressedCodec> codec;
    auto reader = openReader (request.path, plausible, codec);
    if (reader == nullptr || ! plausible)
        return;

    const double rate = reader->sampleRate;
    if (! (rate >= kMinFileSampleRate && rate <= kMaxFileSampleRate))
        return;

    const double target = request.targetSampleRate;
    if (! std::isfinite (target) || target > kMaxFileSampleRate)
        return;
    const double outputRate = target > 0.0 ? target : rate;

    const double s = request.regionStart;
    const double e = request.regionEnd;
    if (! std::isfinite (s) || ! std::isfinite (e))
        return;

    const double start = s < 0.0 ? 0.0 : std::min (file.durationSeconds, s);
    double end = start > e ? start : std::min (file.durationSeconds, e);
    if (end - start > kMaxRegionSeconds)
        end = start + kMaxRegionSeconds;
    if (start >= end)
        return;

    const int count = (int) ((end - start) * rate);
    const auto firstSample = (juce::int64) (start * rate);
    if (count <= 0)
        return;

    juce::AudioBuffer<float> audio;
    if (std::abs (rate - outputRate) < 1.0e-6)
    {
        // Every sample is written by the reads (the reader pads with zeros past
        // the file's end), so the buffer is not cleared first.
        audio.setSize (2, count);
        if (! readRegion (*reader, audio, 0, firstSample, count, request))
            return;
    }
    else
    {
        // The region with the file's audio around it, where the file has some:
        // the filter then hears the region's edges as they sound in the file,
        // and the loop's seam joins the file's own sound.
        const RegionResampler resampler (rate, outputRate);
        const int leadIn = resampler.getLeadIn();
        const int leadOut = resampler.getLeadOut();
        const auto fileLength =
            std::min (reader->lengthInSamples, (juce::int64) std::llround (file.durationSeconds * rate));
        const auto from = std::max<juce::int64> (0, firstSample - leadIn);
        const auto to = std::min (fileLength, firstSample + count + leadOut);

        // Only the context the file does not have is cleared: the reads write
        // the rest in chunks that notice a stop, where one clear of a long
        // region's buffer would hold up a closing plug-in for a fifth of a second.
        const int length = leadIn + count + leadOut;
        juce::AudioBuffer<float> source (2, length);
        const int readFrom = (int) juce::jlimit<juce::int64> (0, length, from - (firstSample - leadIn));
        const int readTo = (int) juce::jlimit<juce::int64> (readFrom, length, to - (firstSample - leadIn));
        source.clear (0, readFrom);
        source.clear (readTo, length - readTo);
        if (readTo > readFrom && ! readRegion (*reader, source, readFrom, from, readTo - readFrom, request))
            return;
        if (! resampler.process (source, count, audio, [this, &request] { return shouldStop (request); }))
            return;
    }

    if (shouldStop (request))
        return;

    auto buffer = std::make_unique<ReferenceBuffer>();
    buffer->audio = std::move (audio);
    buffer->regionStart = start;
    buffer->sourceSampleRate = rate;
    buffer->loudness = file.integratedLufs;

    const juce::ScopedLock sl (lock);
    if (generationCounter == request.generation)
        decodedRegion = std::move (buffer);
}

} // namespace orvanta
