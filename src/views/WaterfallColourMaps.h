#pragma once

#include <juce_graphics/juce_graphics.h>

namespace orvanta
{

/** One anchor of a colour map: the colour at a position 0..1 of the ramp. */
struct ColourMapPoint
{
    float position;
    juce::uint8 red, green, blue;
};

/** The waterfall's colour maps, in the footer's order. */
enum WaterfallColourMap
{
    kColourMapJet = 0,
    kColourMapFire = 1,
    kColourMapViridis = 2,
    kColourMapMono = 3,
    kNumColourMaps = 4
};

/** The opaque colour at x (limited to 0..1) of a ramp of count anchors in
    ascending order, the first at 0 and the last at 1: each channel interpolated
    linearly between the two anchors around x and rounded. Opaque black for an
    empty ramp; the last anchor's colour when x lies above every anchor. */
juce::Colour interpolateColourRamp (const ColourMapPoint* anchors, int count, float x) noexcept;

/** The colour at x of a map: 0 "JET", 1 "FIRE", 2 "VIRID", 3 "MONO"; any other
    value is "JET". */
juce::Colour colourMapColour (int map, float x) noexcept;

} // namespace orvanta
