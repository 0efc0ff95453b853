/*
 * Builds guide lines in two forms: a fixed set of named slopes that start disabled, and numbered
 * flat lines that start enabled, both anchored at the same level.
 */
#include "visualizers/SpectrumDisplaySettings.h"

namespace orvanta
{

namespace
{
constexpr juce::uint32 kLinePalette[] = { 0xff4488aa, 0xffaa8844, 0xff88aa44, 0xffaa4488, 0xff44aaaa, 0xff8888aa };
constexpr float kDefaultLineAnchorDb = -30.0f;

ReferenceLine makeLine (const char* label, float slope, juce::uint32 argb)
{
    ReferenceLine line;
    line.slopeDbPerOct = slope;
    line.anchorDb = kDefaultLineAnchorDb;
    line.colour = juce::Colour (argb);
    line.label = label;
    line.enabled = false;
    return line;
}
} // namespace

const std::array<ReferenceLine, 4>& referenceLinePresets()
{
    // Built once, on the first call; every caller then gets the same const array and must copy an
    // entry to change it.
    static const std::array<ReferenceLine, 4> presets { makeLine ("Flat", 0.0f, 0xff888888),
                                                        makeLine ("Pink", -3.0f, 0xff44aa88),
                                                        makeLine ("Beige", -4.5f, 0xff8844aa),
                                                        makeLine ("Red", -6.0f, 0xffaa4444) };
    return presets;
}

ReferenceLine makeDefaultReferenceLine (int n)
{
    ReferenceLine line;
    line.slopeDbPerOct = 0.0f;
    line.anchorDb = kDefaultLineAnchorDb;
    // The colours repeat after six lines, so n = 7 takes entry 1; a negative n takes entry 0
    // instead of indexing before the array.
    line.colour = juce::Colour (kLinePalette[std::max (n, 0) % (int) std::size (kLinePalette)]);
    line.label = "Line " + juce::String (n + 1);
    line.enabled = true;
    return line;
}

} // namespace orvanta
