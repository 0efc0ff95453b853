#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

namespace orvanta::test
{

/** A host transport the test sets field by field; reports no position at all
    when hasPosition is false. */
class FakePlayHead : public juce::AudioPlayHead
{
public:
    juce::Optional<PositionInfo> getPosition() const override
    {
        if (! hasPosition)
            return {};
        return info;
    }

    bool hasPosition = true;
    PositionInfo info;
};

} // namespace orvanta::test
