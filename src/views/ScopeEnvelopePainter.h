#pragma once

#include <juce_graphics/juce_graphics.h>

#include <vector>

namespace orvanta
{

/** One vertex of a trace's envelope: its column's x and the top and bottom of
    what the column shows. */
struct ScopeEnvelopeColumn
{
    float x = 0.0f;
    float top = 0.0f;
    float bottom = 0.0f;
};

/** Fills the envelope whose upper edge runs along the columns' tops and whose
    lower edge runs back along their bottoms, and strokes its outline one pixel
    wide with mitred corners, in `colour`, within the clip: pixel for pixel what
    filling and stroking that path with JUCE gives, at a fraction of the cost
    when the clip holds a few columns of a tall envelope. The columns run left
    to right. */
void paintScopeEnvelope (juce::Graphics& g, const std::vector<ScopeEnvelopeColumn>& columns, juce::Colour colour);

} // namespace orvanta
