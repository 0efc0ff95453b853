// Saving and loading the spectrum analyser's display settings.

#include "services/SettingsStore.h"
#include "services/ValueChecks.h"
#include "ui/ThemePalette.h"
#include "visualizers/SpectrumDisplaySettings.h"

namespace orvanta
{

namespace
{
// The index into this table is the colour's number throughout: the array in
// `saveSpectrumSettings`, the setters in `loadTraceColours` and the result of
// `getDefaultTraceColours` all follow the same order. Reordering one alone would store or load
// colours under the wrong trace. The strings are part of the stored keys, so renaming one orphans
// what existing files hold.
constexpr const char* kColourNames[] = { "midColour", "sideColour", "refMidColour", "refSideColour" };
// Lines assumed when the file has no line count, or one that can't be read as a number.
constexpr int kDefaultLineCount = 4;
/** Slopes of the four default guide lines, used only for files written before
    the line count was stored. */
constexpr float kLegacyLineSlopes[] = { 0.0f, -3.0f, -4.5f, -6.0f };
// What a stored "solidFill" of true becomes when the file has no readable "fillMode"; false
// becomes 0.
constexpr int kSolidFillMode = 2;

// A missing key gives a void var instead of the empty string `getValue` would return, so absence
// stays distinct from a stored empty text.
juce::var stored (const juce::PropertiesFile& file, const juce::String& key)
{
    return file.containsKey (key) ? juce::var (file.getValue (key)) : juce::var();
}

// Each theme keeps its own colours: colour 2 under theme 1 is "refMidColour_1".
juce::String colourKey (int colour, int themeIndex)
{
    return juce::String (kColourNames[colour]) + "_" + juce::String (themeIndex);
}

// Lines count from 0, so the slope of the first is "refLine0Slope".
juce::String lineKey (int line, const char* field)
{
    return "refLine" + juce::String (line) + field;
}

/** A colour as its 32-bit ARGB value in an int var (opaque colours are negative). */
juce::var colourVar (juce::Colour colour)
{
    return juce::var ((int) colour.getARGB());
}

std::optional<juce::Colour> readColour (const juce::PropertiesFile& file, const juce::String& key)
{
    // The step through int64 lets both spellings of a colour wrap to the same 32 bits: -15312077
    // and 4279655219 each give 0xff165b33. Converting a negative floating-point number straight to
    // uint32 would be undefined.
    if (const auto value = ValueChecks::readFiniteNumber (stored (file, key)))
        // Stored as a signed 32-bit int; values written as unsigned text also fit.
        return juce::Colour ((juce::uint32) (juce::int64) *value);
    return std::nullopt;
}
} // namespace

// Order is mid, side, reference mid, reference side; an index other than 1 or 2 gets the last set.
// Saving compares against these values to decide which colours need a key.
std::array<juce::Colour, 4> SettingsStore::getDefaultTraceColours (int themeIndex)
{
    switch (themeIndex)
    {
        case 1: return { juce::Colour (0xff165b33), juce::Colour (0xff885810), juce::Colour (0xff236f9e), juce::Colour (0xffa53c80) };
        case 2: return { juce::Colour (0xff45b97c), juce::Colour (0xffcf9a3d), juce::Colour (0xff5ea9f2), juce::Colour (0xffe075ac) };
        default: return { juce::Colour (0xff3dcc6e), juce::Colour (0xffffff00), juce::Colour (0xff4499ff), juce::Colour (0xffff66aa) };
    }
}

void SettingsStore::saveSpectrumSettings (ISpectrumDisplaySettings& settings)
{
    // The theme index affects only the four trace colours; the other values are shared by all
    // themes.
    saveSpectrumSettings (settings, ThemePalette::theme);
}

void SettingsStore::loadSpectrumSettings (ISpectrumDisplaySettings& settings)
{
    loadSpectrumSettings (settings, ThemePalette::theme);
}

void SettingsStore::saveSpectrumSettings (ISpectrumDisplaySettings& settings, int themeIndex)
{
    // Keep `access` alive for the whole method: `file` refers to what it holds.
    auto access = open();
    auto& file = *access;

    file.setValue ("minDb", (double) settings.getMinDb());
    file.setValue ("maxDb", (double) settings.getMaxDb());
    file.setValue ("minFreq", (double) settings.getMinFrequency());
    file.setValue ("maxFreq", (double) settings.getMaxFrequency());
    file.setValue ("followNyquist", settings.getFollowNyquist());

    const juce::Colour colours[] = { settings.getMidColour(), settings.getSideColour(), settings.getRefMidColour(),
                                     settings.getRefSideColour() };
    const auto defaults = getDefaultTraceColours (themeIndex);
    for (int c = 0; c < 4; ++c)
    {
        // A colour equal to the theme's default leaves no key, and an earlier one is removed.
        // Loading then doesn't touch that colour, so it stays as the settings object already has
        // it.
        if (colours[c] == defaults[(size_t) c])
            file.removeValue (colourKey (c, themeIndex));
        else
            file.setValue (colourKey (c, themeIndex), colourVar (colours[c]));
    }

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
    // Runs over every possible line, not just those in use, so that going from three lines to two
    // also deletes the "refLine2..." keys.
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

    // One write after all the changes, skipped by JUCE when no value differs from what the file
    // held.
    file.saveIfNeeded();
}

void SettingsStore::loadTraceColours (juce::PropertiesFile& file, IColorSettings& colours, int themeIndex)
{
    // Pointers to the setters, in the order of `kColourNames`, so that one index picks both key
    // and setter.
    void (IColorSettings::*setters[])(juce::Colour) = { &IColorSettings::setMidColour, &IColorSettings::setSideColour,
                                                        &IColorSettings::setRefMidColour,
                                                        &IColorSettings::setRefSideColour };
    for (int c = 0; c < 4; ++c)
        if (const auto colour = readColour (file, colourKey (c, themeIndex)))
            (colours.*setters[c]) (*colour);
}

void SettingsStore::loadSpectrumSettings (ISpectrumDisplaySettings& settings, int themeIndex)
{
    auto access = open();
    auto& file = *access;
    using namespace ValueChecks;

    // The range is set as a pair and hangs on the minimum: without a readable "minDb" a stored
    // "maxDb" is ignored, and with one a missing maximum becomes 3 dB. The frequency range works
    // alike, with 20000 Hz.
    if (const auto minDb = readFiniteFloat (stored (file, "minDb")))
        settings.setDbRange (*minDb, readFiniteFloat (stored (file, "maxDb")).value_or (3.0f));
    if (const auto minFreq = readFiniteFloat (stored (file, "minFreq")))
        settings.setFrequencyRange (*minFreq, readFiniteFloat (stored (file, "maxFreq")).value_or (20000.0f));
    // Unlike the settings below, this one is set even when its key is missing, to true.
    settings.setFollowNyquist (readBool (stored (file, "followNyquist")).value_or (true));

    loadTraceColours (file, settings, themeIndex);

    if (const auto v = readInt (stored (file, "smoothingMode")))
        settings.setSmoothingMode (*v);
    if (const auto v = readInt (stored (file, "fftOrder")))
        settings.setFftOrder (*v);
    if (const auto v = readInt (stored (file, "overlapFactor")))
        settings.setOverlapFactor (*v);
    if (const auto v = readFiniteFloat (stored (file, "curveDecay")))
        settings.setCurveDecay (*v);
    if (const auto v = readFiniteFloat (stored (file, "slopeDb")))
        settings.setSlopeDb (*v);
    // "solidFill" is consulted only when "fillMode" yields nothing, so the newer key wins if a
    // file has both.
    if (const auto v = readInt (stored (file, "fillMode")))
        settings.setFillMode (*v);
    else if (const auto solid = readBool (stored (file, "solidFill")))
        settings.setFillMode (*solid ? kSolidFillMode : 0);
    if (const auto v = readBool (stored (file, "showTooltip")))
        settings.setShowTooltip (*v);
    if (const auto v = readBool (stored (file, "interpolation")))
        settings.setInterpolation (*v);
    if (const auto v = readBool (stored (file, "curveSimplify")))
        settings.setCurveSimplify (*v);
    // Anything but 1 falls back to 0; a stored 7 loads as 0.
    if (const auto v = readInt (stored (file, "frequencyScale")))
        settings.setFrequencyScale (*v == 1 ? 1 : 0);

    const bool countStored = file.containsKey ("refLineCount");
    int linesToLoad = kDefaultLineCount;
    if (countStored)
    {
        const int n = readInt (stored (file, "refLineCount")).value_or (kDefaultLineCount);
        // A count of -2 becomes 0, and one above the maximum becomes the maximum, which bounds the
        // loop below.
        linesToLoad = n < 0 ? 0 : std::min (n, kMaxReferenceLines);
        settings.setLineCount (linesToLoad);
    }
    else if (file.containsKey (lineKey (0, "Enabled")))
    {
        settings.setLineCount (kDefaultLineCount);
    }

    for (int i = 0; i < linesToLoad; ++i)
    {
        if (const auto slope = readFiniteFloat (stored (file, lineKey (i, "Slope"))))
            settings.setLineSlope (i, *slope);
        else if (! countStored && i < (int) std::size (kLegacyLineSlopes))
            settings.setLineSlope (i, kLegacyLineSlopes[i]);
        if (const auto enabled = readBool (stored (file, lineKey (i, "Enabled"))))
            settings.setLineEnabled (i, *enabled);
        if (const auto anchor = readFiniteFloat (stored (file, lineKey (i, "AnchorDb"))))
            settings.setLineAnchorDb (i, *anchor);
        if (const auto colour = readColour (file, lineKey (i, "Colour")))
            settings.setLineColour (i, *colour);
        // Tests for the key itself, so a label stored as empty replaces the current one while a
        // missing key keeps it.
        if (file.containsKey (lineKey (i, "Label")))
            settings.setLineLabel (i, file.getValue (lineKey (i, "Label")));
    }
}

} // namespace orvanta
