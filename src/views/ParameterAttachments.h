#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

namespace orvanta
{

/** Binds a combo box to a choice parameter of the tree: the selected index
    follows the parameter and a user change writes it. Null when the tree has
    no parameter of that id, which leaves the combo a plain control. Assigning
    the result to a member releases the attachment the member held. */
std::unique_ptr<juce::ComboBoxParameterAttachment> makeComboAttachment (juce::AudioProcessorValueTreeState& tree,
                                                                        const juce::String& parameterId,
                                                                        juce::ComboBox& combo);

/** Binds a slider to a parameter: the slider takes the parameter's range, skew
    and step, a double-click returns to its default, text converts through the
    parameter and every user change writes it. Null when the id is unknown. */
std::unique_ptr<juce::SliderParameterAttachment> makeSliderAttachment (juce::AudioProcessorValueTreeState& tree,
                                                                       const juce::String& parameterId,
                                                                       juce::Slider& slider);

/** The same for a button and an on/off parameter. */
std::unique_ptr<juce::ButtonParameterAttachment> makeButtonAttachment (juce::AudioProcessorValueTreeState& tree,
                                                                       const juce::String& parameterId,
                                                                       juce::Button& button);

/** 20 × log10 (gain) in dB, never below floorDb; floorDb for a gain of 0 or
    less and for NaN. */
float gainToDbWithFloor (float gain, float floorDb) noexcept;

} // namespace orvanta
