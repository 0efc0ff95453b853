/*
 * Moves display settings between a live settings object and named keys of the settings file.
 * Saving reads the object's getters, writes the values under fixed key strings and flushes once at
 * the end; loading reads the same keys, parses them and passes what proves readable to the
 * setters, so both directions must agree on key names. Trace colours go through helpers that pair
 * key, value and setter by one shared position, 0 to 3, with the theme index as part of the key.
 * Guide lines are kept as a count plus numbered keys, and loading also accepts files that hold no
 * count.
 */
#include "visualizers/SpectrumSettingsStore.h"

#include "services/SettingsStore.h"
#include "services/SpectrumLimits.h"
#include "services/ValueChecks.h"
#include "ui/ThemePalette.h"
#include "visualizers/SpectrumDisplaySettings.h"

#include <limits>

namespace orvanta
{

namespace
{
// Key stems in the order of TraceColours. The getter list in `save`, the setter table in
// `loadTraceColours` and the theme defaults are matched to these by position alone, so reordering
// one of them swaps colours without any compile error. Renaming a stem orphans values already
// stored.
constexpr const char* kColourNames[] = { "midColour", "sideColour", "refMidColour", "refSideColour" };
// Used when no line count is stored, and also when the stored one cannot be read.
constexpr int kDefaultLineCount = 4;
/** Slopes of the four default guide lines, used only for files written before
    the line count was stored. */
constexpr float kLegacyLineSlopes[] = { 0.0f, -3.0f, -4.5f, -6.0f };
// The fill mode that a true `solidFill` value is mapped to when no readable `fillMode` exists.
constexpr int kSolidFillMode = 2;

// Colour 0 of theme 2 gives "midColour_2". The colour index is not checked and must lie within
// kColourNames.
juce::String colourKey (int colour, int themeIndex)
{
    return juce::String (kColourNames[colour]) + "_" + juce::String (themeIndex);
}

juce::String lineKey (int line, const char* field)
{
    return "refLine" + juce::String (line) + field;
}

/** A colour as its 32-bit ARGB value in an int var (opaque colours are negative). */
juce::var colourVar (juce::Colour colour)
{
    return juce::var ((int) colour.getARGB());
}

/** Stored as a signed 32-bit int; values written as unsigned text also fit.
    Anything wider is damage and counts as missing, before any integer cast. */
std::optional<juce::Colour> readColour (const juce::PropertiesFile& file, const juce::String& key)
{
    // A double holds both limits exactly, so the comparison below is not blurred by rounding.
    constexpr double kLowest = (double) std::numeric_limits<juce::int32>::min();
    constexpr double kHighest = (double) std::numeric_limits<juce::uint32>::max();
    // The cast goes through int64 because converting a negative double straight to an unsigned
    // type is undefined. Both spellings of opaque white meet here: -1 and 4294967295 each become
    // 0xFFFFFFFF.
    if (const auto value = ValueChecks::readFiniteNumber (file.getValue (key)))
        if (*value >= kLowest && *value <= kHighest)
            return juce::Colour ((juce::uint32) (juce::int64) *value);
    return std::nullopt;
}
} // namespace

std::array<juce::Colour, 4> SpectrumSettingsStore::getDefaultTraceColours (int themeIndex)
{
    return getThemeTraceColours (themeIndex);
}

namespace
{
// A colour is kept only while it differs from its theme's own.
void writeTraceColours (juce::PropertiesFile& file, const SpectrumSettingsStore::TraceColours& colours,
                        int themeIndex)
{
    const auto defaults = SpectrumSettingsStore::getDefaultTraceColours (themeIndex);
    for (int c = 0; c < (int) colours.size(); ++c)
    {
        // No value means "not given": the key is left as it is, neither written nor removed.
        if (! colours[(size_t) c].has_value())
            continue;
        // Removing the key, rather than storing the default, lets the colour follow the theme's
        // default if that changes later.
        if (*colours[(size_t) c] == defaults[(size_t) c])
            file.removeValue (colourKey (c, themeIndex));
        else
            file.setValue (colourKey (c, themeIndex), colourVar (*colours[(size_t) c]));
    }
}
} // namespace

void SpectrumSettingsStore::saveTraceColours (const TraceColours& colours, int themeIndex)
{
    auto access = SettingsStore::open();
    writeTraceColours (*access, colours, themeIndex);
    access->saveIfNeeded();
}

// The theme is read at the moment of the call. Colours of an outgoing theme saved after the switch
// would land under the new theme's keys, so that case needs the overload with an explicit index.
void SpectrumSettingsStore::save (ISpectrumDisplaySettings& settings)
{
    save (settings, ThemePalette::theme);
}

void SpectrumSettingsStore::load (ISpectrumDisplaySettings& settings)
{
    load (settings, ThemePalette::theme);
}

void SpectrumSettingsStore::save (ISpectrumDisplaySettings& settings, int themeIndex)
{
    // Named after the settings saved, so that an open preferences panel can
    // tell this spectrum's saves (its own editor's) from another editor's.
    const SettingsStore::ScopedWriter writer (&settings);
    auto access = SettingsStore::open();
    auto& file = *access;

    file.setValue ("minDb", (double) settings.getMinDb());
    file.setValue ("maxDb", (double) settings.getMaxDb());
    file.setValue ("minFreq", (double) settings.getMinFrequency());
    file.setValue ("maxFreq", (double) settings.getMaxFrequency());
    file.setValue ("followNyquist", settings.getFollowNyquist());

    // All four colours are given here, so each key is either written or removed and none keeps an
    // older value.
    writeTraceColours (file,
                       { settings.getMidColour(), settings.getSideColour(), settings.getRefMidColour(),
                         settings.getRefSideColour() },
                       themeIndex);

    file.setValue ("smoothingMode", settings.getSmoothingMode());
    file.setValue ("fftOrder", settings.getFftOrder());
    file.setValue ("overlapFactor", settings.getOverlapFactor());
    file.setValue ("curveDecay", (double) settings.getCurveDecay());
    file.setValue ("slopeDb", (double) settings.getSlopeDb());
    file.setValue ("fillMode", settings.getFillMode());
    file.setValue ("showTooltip", settings.getShowTooltip());
    file.setValue ("interpolation", settings.getInterpolation());
    file.setValue ("curveSimplify", settings.getCurveSimplify());
    file.setValue ("frequencyScale", settings.getFrequencyScale());

    const int count = settings.getLineCount();
    file.setValue ("refLineCount", count);
    for (int i = 0; i < kMaxReferenceLines; ++i)
    {
        if (i < count)
        {
            file.setValue (lineKey (i, "Enabled"), settings.isLineEnabled (i));
            file.setValue (lineKey (i, "Slope"), (double) settings.getLineSlope (i));
            file.setValue (lineKey (i, "AnchorDb"), (double) settings.getLineAnchorDb (i));
            file.setValue (lineKey (i, "Colour"), colourVar (settings.getLineColour (i)));
            file.setValue (lineKey (i, "Label"), settings.getLineLabel (i));
        }
        else
        {
            for (auto* field : { "Enabled", "Slope", "AnchorDb", "Colour", "Label" })
                file.removeValue (lineKey (i, field));
        }
    }

    file.saveIfNeeded();
}

// An absent or unreadable key calls no setter, so the object keeps the colour it already has. As
// defaults are not stored, a caller changing themes must put the new theme's defaults in place
// first.
void SpectrumSettingsStore::loadTraceColours (juce::PropertiesFile& file, IColorSettings& colours, int themeIndex)
{
    void (IColorSettings::*setters[])(juce::Colour) = { &IColorSettings::setMidColour, &IColorSettings::setSideColour,
                                                        &IColorSettings::setRefMidColour,
                                                        &IColorSettings::setRefSideColour };
    for (int c = 0; c < 4; ++c)
        if (const auto colour = readColour (file, colourKey (c, themeIndex)))
            (colours.*setters[c]) (*colour);
}

void SpectrumSettingsStore::load (ISpectrumDisplaySettings& settings, int themeIndex)
{
    auto access = SettingsStore::open();
    auto& file = *access;
    using namespace ValueChecks;

    // Each value held to the range of the control that edits it (a damaged
    // file must not give the view a range the panel cannot show).
    using namespace SpectrumLimits;
    // The minimum decides for the pair: without a readable `minDb`, a stored `maxDb` is ignored.
    // With only the minimum readable, the maximum becomes 3, itself held to its range.
    if (const auto minDb = readFiniteFloat (file.getValue ("minDb")))
        settings.setDbRange (juce::jlimit (kLowestMinDb, kHighestMinDb, *minDb),
                             juce::jlimit (kLowestMaxDb, kHighestMaxDb,
                                           readFiniteFloat (file.getValue ("maxDb")).value_or (3.0f)));
    // Same rule as for the dB pair, with 20000 standing in for an unreadable maximum.
    if (const auto minFreq = readFiniteFloat (file.getValue ("minFreq")))
        settings.setFrequencyRange (
            juce::jlimit (kLowestMinFrequency, kHighestMinFrequency, *minFreq),
            juce::jlimit (kLowestMaxFrequency, kHighestMaxFrequency,
                          readFiniteFloat (file.getValue ("maxFreq")).value_or (20000.0f)));
    // Unlike its neighbours, a missing or unreadable value is applied as true instead of leaving
    // the current setting.
    settings.setFollowNyquist (readBool (file.getValue ("followNyquist")).value_or (true));

    loadTraceColours (file, settings, themeIndex);

    if (const auto v = readInt (file.getValue ("smoothingMode")))
        settings.setSmoothingMode (*v);
    if (const auto v = readInt (file.getValue ("fftOrder")))
        settings.setFftOrder (*v);
    if (const auto v = readInt (file.getValue ("overlapFactor")))
        settings.setOverlapFactor (*v);
    if (const auto v = readFiniteFloat (file.getValue ("curveDecay")))
        settings.setCurveDecay (*v);
    if (const auto v = readFiniteFloat (file.getValue ("slopeDb")))
        settings.setSlopeDb (*v);
    // The older boolean `solidFill` is consulted only when `fillMode` is missing or unreadable; an
    // out-of-range mode does not fall back to it.
    if (const auto v = readInt (file.getValue ("fillMode")))
        // The Fill selector shows an unknown mode as no fill.
        settings.setFillMode (*v >= 0 && *v < kNumFillModes ? *v : 0);
    else if (const auto solid = readBool (file.getValue ("solidFill")))
        settings.setFillMode (*solid ? kSolidFillMode : 0);
    if (const auto v = readBool (file.getValue ("showTooltip")))
        settings.setShowTooltip (*v);
    if (const auto v = readBool (file.getValue ("interpolation")))
        settings.setInterpolation (*v);
    if (const auto v = readBool (file.getValue ("curveSimplify")))
        settings.setCurveSimplify (*v);
    if (const auto v = readInt (file.getValue ("frequencyScale")))
        settings.setFrequencyScale (*v);

    // Tests presence, not readability: a damaged count still marks the file as having one, which
    // gives 4 lines and rules out the legacy slopes below.
    const bool countStored = file.containsKey ("refLineCount");
    int linesToLoad = kDefaultLineCount;
    if (countStored)
    {
        const int n = readInt (file.getValue ("refLineCount")).value_or (kDefaultLineCount);
        // A stored -1 gives no lines, and a count above the maximum is cut to it.
        linesToLoad = n < 0 ? 0 : std::min (n, kMaxReferenceLines);
        settings.setLineCount (linesToLoad);
    }
    else if (file.containsKey (lineKey (0, "Enabled")))
    {
        settings.setLineCount (kDefaultLineCount);
    }

    for (int i = 0; i < linesToLoad; ++i)
    {
        if (const auto slope = readFiniteFloat (file.getValue (lineKey (i, "Slope"))))
            settings.setLineSlope (i, *slope);
        else if (! countStored && i < (int) std::size (kLegacyLineSlopes))
            settings.setLineSlope (i, kLegacyLineSlopes[i]);
        if (const auto enabled = readBool (file.getValue (lineKey (i, "Enabled"))))
            settings.setLineEnabled (i, *enabled);
        if (const auto anchor = readFiniteFloat (file.getValue (lineKey (i, "AnchorDb"))))
            settings.setLineAnchorDb (i, juce::jlimit (kLowestGuideAnchorDb, kHighestGuideAnchorDb, *anchor));
        if (const auto colour = readColour (file, lineKey (i, "Colour")))
            settings.setLineColour (i, *colour);
        // Presence is tested because a missing key also reads as empty text; this way a label
        // stored empty is still applied.
        if (file.containsKey (lineKey (i, "Label")))
            settings.setLineLabel (i, file.getValue (lineKey (i, "Label")));
    }
}

void SpectrumSettingsStore::removeTraceColours()
{
    // Covers theme indices 0 to 2, twelve keys in all; a further theme needs this raised or its
    // colours stay stored. Only the file changes: settings objects already loaded keep their
    // colours.
    constexpr int kNumThemes = 3;
    auto access = SettingsStore::open();
    for (int themeIndex = 0; themeIndex < kNumThemes; ++themeIndex)
        for (int c = 0; c < (int) std::size (kColourNames); ++c)
            access->removeValue (colourKey (c, themeIndex));
    access->saveIfNeeded();
}

} // namespace orvanta
