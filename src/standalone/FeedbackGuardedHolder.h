#pragma once

#include <juce_audio_utils/juce_audio_utils.h>
#include <juce_audio_plugin_client/Standalone/juce_StandaloneFilterWindow.h>

namespace orvanta
{

/** JUCE's standalone holder (the processor, the audio devices and their
    dialog, the plug-in state kept in the wrapper's settings file) with its
    guard against a feedback loop moved from the input to the outputs.

    JUCE's guard silences the input, which blinds an analyser whose whole job
    is to show it. Here the input always reaches the processor, and while the
    guard is on the program sends silence to its outputs: a first start shows
    the signal at once and cannot howl through a microphone near a speaker.

    The guard's state is JUCE's own mute value, which the holder reads from and
    writes to the settings file under "shouldMuteInput" (on when absent): a
    first start has the guard on, and a user who had unmuted the input of an
    earlier version keeps hearing the program. */
class FeedbackGuardedHolder : public juce::StandalonePluginHolder
{
public:
    /** `settings` is the wrapper's settings file; the holder does not own it. */
    explicit FeedbackGuardedHolder (juce::PropertySet* settings);
    ~FeedbackGuardedHolder() override;

    /** True while the outputs are silenced. Message thread. */
    bool isOutputMuted();
    /** Switches the guard; the audio thread follows from its next block, the
        value's listeners (the notice) once the message loop runs. */
    void setOutputMuted (bool muted);
    /** The guard's state as a value to listen to. */
    juce::Value& getOutputMutedValue() { return getMuteInputValue(); }

private:
    // Takes the place of the base's callback, which would silence the input.
    void audioDeviceIOCallbackWithContext (const float* const* inputs, int numInputs, float* const* outputs,
                                           int numOutputs, int numSamples,
                                           const juce::AudioIODeviceCallbackContext& context) override;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FeedbackGuardedHolder)
};

} // namespace orvanta
