#include "standalone/FeedbackGuardedHolder.h"

namespace orvanta
{

FeedbackGuardedHolder::FeedbackGuardedHolder (juce::PropertySet* settings)
    : juce::StandalonePluginHolder (settings, false)
{
    // The device dialog would offer the guard as "Mute audio input", which it
    // no longer is; the program's own notice switches it.
    processorHasPotentialFeedbackLoop = false;
    // The base follows its value from a posted message: the stored state
    // counts from the first block.
    muteInput = isOutputMuted();
}

FeedbackGuardedHolder::~FeedbackGuardedHolder()
{
    // The audio thread calls this object's callback: it must stop before this
    // part of the object goes. The device setup stays known, and the base
    // still saves it.
    deviceManager.closeAudioDevice();
}

bool FeedbackGuardedHolder::isOutputMuted()
{
    return (bool) getMuteInputValue().getValue();
}

void FeedbackGuardedHolder::setOutputMuted (bool muted)
{
    // The value's listeners (the base's own among them) hear of it later.
    muteInput = muted;
    getMuteInputValue().setValue (muted);
}

void FeedbackGuardedHolder::audioDeviceIOCallbackWithContext (const float* const* inputs, int numInputs,
                                                              float* const* outputs, int numOutputs, int numSamples,
                                                              const juce::AudioIODeviceCallbackContext& context)
{
    player.audioDeviceIOCallbackWithContext (inputs, numInputs, outputs, numOutputs, numSamples, context);
    if (muteInput.load())
        for (int channel = 0; channel < numOutputs; ++channel)
            if (outputs[channel] != nullptr)
                juce::FloatVectorOperations::clear (outputs[channel], numSamples);
}

} // namespace orvanta
