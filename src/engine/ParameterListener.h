#pragma once

#include "engine/OrvantaDSP.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace orvanta
{

/** Forwards the six monitoring-chain parameters to the DSP. parameterChanged
    runs on whichever thread changed the parameter (the audio thread under
    automation), which is why the DSP setters are thread-safe. */
class ParameterListener : public juce::AudioProcessorValueTreeState::Listener
{
public:
    ParameterListener (juce::AudioProcessorValueTreeState& parameters, IDSPProcessor& dsp);
    ~ParameterListener() override;

    void parameterChanged (const juce::String& parameterID, float newValue) override;

    /** Pushes the current value of each of the six parameters into the DSP,
        whether or not a listener callback fired (after a restore or a preset). */
    void syncAll();

private:
    void forward (const juce::String& parameterID, float value);

    juce::AudioProcessorValueTreeState& parameters;
    IDSPProcessor& dsp;

    JUCE_DECLARE_NON_COPYABLE (ParameterListener)
};

} // namespace orvanta
