/*
 * Carries parameter values from the JUCE parameter state into the DSP by two routes, change
 * callbacks and an explicit sync, which meet in forward() so that both convert units alike.
 * Construction only registers for callbacks and pushes no values, so the DSP keeps its own
 * settings until a parameter changes or syncAll() runs. Both referenced objects must outlive the
 * listener, whose destructor unregisters it.
 */
#include "engine/ParameterListener.h"

#include "engine/ParameterIDs.h"

namespace orvanta
{

namespace
{
// Registration, removal and syncAll() all walk this list; an id added here also needs a branch in
// forward(), which silently ignores others.
const char* const kListenedParameters[] = { ParameterIDs::gain,
                                            ParameterIDs::dryWet,
                                            ParameterIDs::bypass,
                                            ParameterIDs::outputPrimaryEnable,
                                            ParameterIDs::outputSecondaryEnable,
                                            ParameterIDs::transientLength };

// A dryWet value of 25 reaches setDryWet() as 0.25.
constexpr float kPercent = 100.0f;
constexpr float kBoolThreshold = 0.5f;
} // namespace

ParameterListener::ParameterListener (juce::AudioProcessorValueTreeState& p, IDSPProcessor& d)
    : parameters (p), dsp (d)
{
    for (auto* id : kListenedParameters)
        parameters.addParameterListener (id, this);
}

ParameterListener::~ParameterListener()
{
    for (auto* id : kListenedParameters)
        parameters.removeParameterListener (id, this);
}

void ParameterListener::parameterChanged (const juce::String& parameterID, float newValue)
{
    forward (parameterID, newValue);
}

void ParameterListener::syncAll()
{
    for (auto* id : kListenedParameters)
        if (auto* raw = parameters.getRawParameterValue (id))
            forward (id, raw->load());
}

void ParameterListener::forward (const juce::String& id, float value)
{
    if (id == ParameterIDs::gain)
        dsp.setGainDb (value);
    else if (id == ParameterIDs::dryWet)
        dsp.setDryWet (value / kPercent);
    else if (id == ParameterIDs::bypass)
        dsp.setBypass (value > kBoolThreshold);
    else if (id == ParameterIDs::outputPrimaryEnable)
        dsp.setPrimaryOutputEnabled (value > kBoolThreshold);
    else if (id == ParameterIDs::outputSecondaryEnable)
        dsp.setSecondaryOutputEnabled (value > kBoolThreshold);
    else if (id == ParameterIDs::transientLength)
        dsp.setTransientLengthMs (value);
}

} // namespace orvanta
