#pragma once

#include <juce_core/juce_core.h>

#include <functional>
#include <optional>

namespace orvanta
{

/** The compressed formats whose header may claim any length: JUCE's readers
    take the claim as the length and pad past the real data with zeros. */
enum class CompressedCodec
{
    flac,
    oggVorbis
};

/** How many sample frames the file really decodes to, counted by running the
    codec library's own decoder over the whole file (the same decoder JUCE's
    reader uses, so the count is exactly what that reader can deliver before
    its padding). Memory stays bounded by the decoder's frame buffers.

    shouldStop is asked between frames; nullopt when it answered true or the
    file cannot be opened by the codec. A stream that breaks off counts up to
    the last frame it decoded. Loader thread. */
std::optional<juce::int64> countDecodedFrames (const juce::File& file, CompressedCodec codec,
                                               const std::function<bool()>& shouldStop);

} // namespace orvanta
