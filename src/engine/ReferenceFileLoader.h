#pragma once

#include "engine/DecodedLength.h"
#include "engine/ReferenceBuffer.h"
#include "services/ReferenceLimits.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <functional>
#include <memory>
#include <optional>

namespace orvanta
{

/** Measures the integrated loudness of a stream fed chunk by chunk on the
    loader thread. The loader creates one per analysed file. */
class ILoudnessMeasurer
{
public:
    virtual ~ILoudnessMeasurer() = default;
    /** A full restart at the file's sample rate. */
    virtual void prepare (double sampleRate) = 0;
    /** right may be null for mono material. */
    virtual void process (const float* left, const float* right, int numSamples) = 0;
    /** Gated integrated loudness, LUFS; -100 = no reading. */
    virtual float getIntegratedLufs() const = 0;
};

/** Creates the measurer for one file; may return null (no loudness reading). */
using LoudnessMeasurerFactory = std::function<std::unique_ptr<ILoudnessMeasurer>()>;

/** Measures with the product's LoudnessMeter: the loader's default. */
LoudnessMeasurerFactory makeLoudnessMeterMeasurer();

/** The background thread that does all file work for the reference track:
    it analyses a file (duration, rate, channels, loudness, overview peaks) and
    decodes a loop region at the host's sample rate. Every request carries a
    generation; a newer request or a clear makes older jobs finish without
    publishing anything. The reference strip polls the results on its timer. */
class ReferenceFileLoader : public juce::Thread
{
public:
    struct Request
    {
        enum Kind
        {
            none = 0,
            loadFile = 1,
            decodeRegion = 2
        };

        int kind = none;
        juce::String path;
        /** Seconds in the file. */
        double regionStart = 0.0;
        double regionEnd = 0.0;
        /** 0 or less keeps the file's own rate. */
        double targetSampleRate = 0.0;
        int generation = 0;
    };

    static constexpr const char* kUnreadableText = "Unsupported or unreadable file";
    static constexpr const char* kNoAudioText = "File contains no audio";

    /** Analysis streams the file in chunks of this many samples. */
    static constexpr int kChunkSamples = 32768;
    /** A region is at most this long. */
    static constexpr double kMaxRegionSeconds = ReferenceLimits::kMaxRegionSeconds;
    /** File rates outside this range are refused: a crafted header could
        otherwise ask for buffers of any size. */
    static constexpr double kMinFileSampleRate = 8000.0;
    static constexpr double kMaxFileSampleRate = 768000.0;
    static constexpr int kStopTimeoutMs = 4000;

    /** Message thread. Registers the basic formats and starts the thread.
        Without a factory the loader measures with LoudnessMeter. */
    explicit ReferenceFileLoader (LoudnessMeasurerFactory measurerFactory = {});
    /** Stops the thread (4000 ms at most) and frees what is left. */
    ~ReferenceFileLoader() override;

    //==============================================================================
    // Message thread; each takes the lock briefly and never waits for a job.

    /** Forgets the current file and everything not yet taken, then submits the
        analysis of path. */
    void loadFile (const juce::String& path);
    /** Submits the decode of [startSeconds, endSeconds] of the current file at
        targetRate (0 or less: the file's rate). Does nothing while the current
        file has not been analysed successfully, so a region request can never
        supersede the analysis it depends on. */
    void requestRegion (double startSeconds, double endSeconds, double targetRate);
    /** Stamps the request with a new generation and makes it the pending one. */
    void submitRequest (Request request);
    /** Supersedes every job and forgets everything. */
    void clear();
    bool isSuperseded (const Request& request) const;
    /** Copies a new analysis result out, at most once per result. */
    bool takeFileInfo (ReferenceLoadResult& out);
    /** Moves the newest decoded region out; null when there is none. */
    std::unique_ptr<ReferenceBuffer> takeDecodedRegion();

    void run() override;

private:
    /** A reader for a regular file, chosen by its extension; null when there
        is none. Sets plausible to false when the header claims more audio than
        an uncompressed file holds, and codec to the compressed format whose
        claim only decoding can check. */
    std::unique_ptr<juce::AudioFormatReader> openReader (const juce::String& path, bool& plausible,
                                                         std::optional<CompressedCodec>& codec);
    void analyseFile (const Request& request);
    void decodeRegion (const Request& request);
    /** Reads numSamples from position into buffer at offset, both channels;
        false when the read failed or the job should stop. */
    bool readRegion (juce::AudioFormatReader& reader, juce::AudioBuffer<float>& buffer, int offset,
                     juce::int64 position, int numSamples, const Request& request);
    void publish (const Request& request, const ReferenceLoadResult& result);
    bool shouldStop (const Request& request) const { return threadShouldExit() || isSuperseded (request); }

    juce::AudioFormatManager formatManager;
    const LoudnessMeasurerFactory measurerFactory;

    juce::CriticalSection lock;
    Request pendingRequest;
    int generationCounter = 0;
    ReferenceLoadResult currentFile;
    ReferenceLoadResult publishedResult;
    bool hasNewResult = false;
    std::unique_ptr<ReferenceBuffer> decodedRegion;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ReferenceFileLoader)
};

} // namespace orvanta
