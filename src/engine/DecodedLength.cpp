#include "engine/DecodedLength.h"

#include <FLAC/stream_decoder.h>
// The header's static callback tables would be unused here.
#define OV_EXCLUDE_STATIC_CALLBACKS
#include <vorbis/vorbisfile.h>

namespace orvanta
{

namespace
{
/** Frames asked of the Vorbis decoder per call; it returns at most one packet. */
constexpr int kVorbisFramesPerRead = 4096;

struct FlacCount
{
    juce::int64 frames = 0;
};

FLAC__StreamDecoderWriteStatus countFlacFrame (const FLAC__StreamDecoder*, const FLAC__Frame* frame,
                                               const FLAC__int32* const*, void* clientData)
{
    static_cast<FlacCount*> (clientData)->frames += (juce::int64) frame->header.blocksize;
    return FLAC__STREAM_DECODER_WRITE_STATUS_CONTINUE;
}

// Damaged frames are reported here and then either skipped or written as
// silence by the decoder, as JUCE's reader sees them; nothing to do.
void ignoreFlacError (const FLAC__StreamDecoder*, FLAC__StreamDecoderErrorStatus, void*) {}

std::optional<juce::int64> countFlac (const juce::File& file, const std::function<bool()>& shouldStop)
{
    std::unique_ptr<FLAC__StreamDecoder, decltype (&FLAC__stream_decoder_delete)> decoder (
        FLAC__stream_decoder_new(), &FLAC__stream_decoder_delete);
    if (decoder == nullptr)
        return std::nullopt;

    FlacCount count;
    if (FLAC__stream_decoder_init_file (decoder.get(), file.getFullPathName().toRawUTF8(), countFlacFrame, nullptr,
                                        ignoreFlacError, &count)
        != FLAC__STREAM_DECODER_INIT_STATUS_OK)
        return std::nullopt;

    for (;;)
    {
        if (shouldStop())
            return std::nullopt;

        const auto state = FLAC__stream_decoder_get_state (decoder.get());
        if (state >= FLAC__STREAM_DECODER_END_OF_STREAM) // the end, or an error state
            break;
        if (! FLAC__stream_decoder_process_single (decoder.get()))
            break;
    }
    return count.frames;
}

std::optional<juce::int64> countOggVorbis (const juce::File& file, const std::function<bool()>& shouldStop)
{
    OggVorbis_File vorbis;
    if (ov_fopen (file.getFullPathName().toRawUTF8(), &vorbis) != 0)
        return std::nullopt;

    juce::int64 frames = 0;
    std::optional<juce::int64> result;
    for (;;)
    {
        if (shouldStop())
            break;

        float** pcm = nullptr;
        int stream = 0;
        const long read = ov_read_float (&vorbis, &pcm, kVorbisFramesPerRead, &stream);
        // A hole is a gap in the page sequence; decoding goes on after it.
        if (read == OV_HOLE)
            continue;
        if (read <= 0)
        {
            result = frames;
            break;
        }
        frames += read;
    }
    ov_clear (&vorbis);
    return result;
}
} // namespace

std::optional<juce::int64> countDecodedFrames (const juce::File& file, CompressedCodec codec,
                                               const std::function<bool()>& shouldStop)
{
    return codec == CompressedCodec::flac ? countFlac (file, shouldStop) : countOggVorbis (file, shouldStop);
}

} // namespace orvanta
