/*
 * Turns a level from 0 to 1 into an opaque colour by looking it up on one of four fixed ramps.
 * colourMapColour picks the ramp and hands its anchors to interpolateColourRamp, which finds the
 * segment around the level and blends each channel through channelBetween. Nothing is stored
 * between calls, so the same map and level give the same colour.
 */
#include "views/WaterfallColourMaps.h"

#include <array>
#include <cmath>

namespace orvanta
{

namespace
{
// Jet runs from black through blue, cyan, green, yellow and red to white;
// Fire and Viridis follow the perceptually even "inferno" and "viridis" ramps.
constexpr std::array<ColourMapPoint, 7> kJet { { { 0.0f, 0, 0, 0 },
                                                 { 0.15f, 0, 0, 160 },
                                                 { 0.35f, 0, 190, 200 },
                                                 { 0.55f, 0, 200, 40 },
                                                 { 0.75f, 235, 220, 0 },
                                                 { 0.9f, 235, 40, 0 },
                                                 { 1.0f, 255, 255, 255 } } };

constexpr std::array<ColourMapPoint, 8> kFire { { { 0.0f, 0, 0, 4 },
                                                  { 0.2f, 40, 11, 84 },
                                                  { 0.4f, 101, 21, 110 },
                                                  { 0.6f, 159, 42, 99 },
                                                  { 0.75f, 212, 72, 66 },
                                                  { 0.88f, 245, 130, 32 },
                                                  { 0.96f, 250, 187, 74 },
                                                  { 1.0f, 252, 255, 164 } } };

constexpr std::array<ColourMapPoint, 5> kViridis { { { 0.0f, 68, 1, 84 },
                                                     { 0.25f, 59, 82, 139 },
                                                     { 0.5f, 33, 145, 140 },
                                                     { 0.75f, 94, 201, 98 },
                                                     { 1.0f, 253, 231, 37 } } };

// Each channel is 255 times x, rounded: 0.5 gives 127.5 and so 128.
constexpr std::array<ColourMapPoint, 2> kMono { { { 0.0f, 0, 0, 0 }, { 1.0f, 255, 255, 255 } } };

// Halves round away from zero: from 235 to 40 at t = 0.5 is 137.5 and gives 138. The limit keeps a
// t outside 0..1 from wrapping round in the cast to 8 bits.
juce::uint8 channelBetween (juce::uint8 from, juce::uint8 to, float t) noexcept
{
    const long v = std::lround ((float) from + ((float) to - (float) from) * t);
    return (juce::uint8) juce::jlimit (0L, 255L, v);
}
} // namespace

juce::Colour interpolateColourRamp (const ColourMapPoint* anchors, int count, float x) noexcept
{
    if (anchors == nullptr || count < 1)
        return juce::Colour (0xff000000);

    x = juce::jlimit (0.0f, 1.0f, x);
    // The first anchor at or above x closes the segment, which is why the anchors must ascend. On
    // Jet, x = 0.25 stops at the anchor 0.35, so t is 0.5 and the colour is 0, 95, 180.
    for (int k = 1; k < count; ++k)
    {
        const auto& lower = anchors[k - 1];
        const auto& upper = anchors[k];
        if (x <= upper.position)
        {
            const float gap = upper.position - lower.position;
            // Two anchors at one position would divide by zero; the lower colour is taken instead.
            const float t = gap > 0.0f ? (x - lower.position) / gap : 0.0f;
            return juce::Colour (channelBetween (lower.red, upper.red, t), channelBetween (lower.green, upper.green, t),
                                 channelBetween (lower.blue, upper.blue, t), (juce::uint8) 255);
        }
    }

    const auto& last = anchors[count - 1];
    return juce::Colour (last.red, last.green, last.blue, (juce::uint8) 255);
}

juce::Colour colourMapColour (int map, float x) noexcept
{
    switch (map)
    {
        case kColourMapFire: return interpolateColourRamp (kFire.data(), (int) kFire.size(), x);
        case kColourMapViridis: return interpolateColourRamp (kViridis.data(), (int) kViridis.size(), x);
        case kColourMapMono: return interpolateColourRamp (kMono.data(), (int) kMono.size(), x);
        // Jet has no case of its own, so 0 and unknown values share this line.
        default: return interpolateColourRamp (kJet.data(), (int) kJet.size(), x);
    }
}

} // namespace orvanta
