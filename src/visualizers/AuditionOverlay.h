#pragma once

#include "visualizers/DisplayRange.h"

#include <juce_graphics/juce_graphics.h>

namespace orvanta
{

/** The band-pass being heard while the right button drags in the spectrum: its
    centre and Q from the pointer, the filter's magnitude response as a closed
    bell in plot coordinates and the centre-frequency label. Message thread. */
struct FrequencyAudition
{
    static constexpr float kMinQ = 0.5f;
    static constexpr float kMaxQ = 10.0f;
    static constexpr int kCurvePoints = 256;
    /** Padding added to the measured label text. */
    static constexpr int kLabelPadding = 8;

    bool active = false;
    float frequencyHz = 1000.0f;
    float q = 4.0f;
    juce::Path responseCurve;
    juce::Colour colour;
    juce::String label;
    int labelWidth = 0;

    /** Starts at the pointer: frequency from x, Q from y; the plot must have a positive size. */
    void begin (juce::Point<float> position, juce::Rectangle<float> plot, const DisplayRange& range);
    /** Follows the pointer, clamped to the plot; nothing while inactive. */
    void update (juce::Point<float> position, juce::Rectangle<float> plot, const DisplayRange& range);
    /** Inactive, curve emptied; frequency, Q and label stay. */
    void clear();

    /** Centre from x and Q from y (both from the plot's top-left), then the label
        and the curve. */
    void place (float x, float y, juce::Rectangle<float> plot, const DisplayRange& range);
    void updateLabel();
    /** The response of two cascaded band-pass stages, sampled logarithmically, in a W x H plot. */
    void rebuildResponseCurve (float width, float height, const DisplayRange& range);

    /** The bold label font the label is measured with, made once at first use;
        message thread. */
    static const juce::Font& labelFont();
    /** The same font, kept separately for drawing the label. */
    static const juce::Font& drawingLabelFont();
};

/** Q for an offset d from the plot's top in a plot of height h: 10 at the top, 0.5 at the bottom. */
float qFromY (float offsetY, float height) noexcept;

/** "1.0 kHz" with one decimal from 1 kHz, else the truncated "999 Hz". */
juce::String formatAuditionLabel (float frequencyHz);

} // namespace orvanta
