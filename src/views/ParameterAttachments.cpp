/*
 * Connects JUCE controls to tree parameters and converts linear gain to decibels. Each factory
 * looks the id up and hands the caller an owning pointer, or null when the lookup fails. An
 * attachment refers to both its parameter and its control, so it must be destroyed before either.
 */
#include "views/ParameterAttachments.h"

#include <cmath>

namespace orvanta
{

// Fill the combo before calling: the attachment selects the current value at once, scaling it by
// the item count.
std::unique_ptr<juce::ComboBoxParameterAttachment> makeComboAttachment (juce::AudioProcessorValueTreeState& tree,
                                                                        const juce::String& parameterId,
                                                                        juce::ComboBox& combo)
{
    // Looked up here rather than through the tree's own attachment classes,
    // which assert on an unknown id: a tree without the id is a valid case.
    if (auto* parameter = tree.getParameter (parameterId))
        return std::make_unique<juce::ComboBoxParameterAttachment> (*parameter, combo);
    return {};
}

std::unique_ptr<juce::SliderParameterAttachment> makeSliderAttachment (juce::AudioProcessorValueTreeState& tree,
                                                                       const juce::String& parameterId,
                                                                       juce::Slider& slider)
{
    if (auto* parameter = tree.getParameter (parameterId))
        return std::make_unique<juce::SliderParameterAttachment> (*parameter, slider);
    return {};
}

// A click writes the button's toggle state, so the button must toggle when clicked.
std::unique_ptr<juce::ButtonParameterAttachment> makeButtonAttachment (juce::AudioProcessorValueTreeState& tree,
                                                                       const juce::String& parameterId,
                                                                       juce::Button& button)
{
    if (auto* parameter = tree.getParameter (parameterId))
        return std::make_unique<juce::ButtonParameterAttachment> (*parameter, button);
    return {};
}

float gainToDbWithFloor (float gain, float floorDb) noexcept
{
    // Negated so that NaN, which fails every comparison, also returns here; gain <= 0 would let it
    // through.
    if (! (gain > 0.0f))
        return floorDb;
    // With a floor of -60, gain 0.5 gives about -6.02, while 0.0001 gives -80 and is raised to
    // -60.
    return std::max (20.0f * std::log10 (gain), floorDb);
}

} // namespace orvanta
