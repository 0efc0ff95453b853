/*
 * Turns a loosely typed display tree, possibly read from XML text or supplied by a host, into
 * values the views can apply. One static property table drives the defaults, the type conversion
 * and the comparison, so these agree on names and types. A tree from a file goes through
 * normaliseTypes first, which drops what cannot be converted; read then maps, clamps or rejects
 * each value and leaves absent ones empty. read does not depend on that first pass, because its
 * readers check types themselves. The table is shared, constant state; the other functions work
 * only on their arguments and, for reference paths, the file system.
 */
#include "services/DisplayState.h"

#include "services/ReferenceLimits.h"
#include "services/SpectrumLimits.h"
#include "services/ValueChecks.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace orvanta::DisplayState
{

namespace
{
namespace Ids = DisplayStateIds;

// The counts below are exclusive upper bounds for stored indices: 4 channel modes allow 0 to 3.
// Raising one admits a new index, so whatever consumes that index must handle it first.
constexpr int kNumChannelModes = 4;
constexpr int kNumViewModes = 3;
constexpr int kNumVerticalScales = 5;
constexpr int kNumTimeDivisions = 8;
constexpr int kNumWaterfallFftSizes = 3;
constexpr int kNumScrollSpeeds = 4;
constexpr int kNumColourSchemes = 4;
constexpr int kDefaultOverlapFactor = 4;
constexpr int kNumSmoothingModes = 4;
constexpr double kMinLoopSeconds = 1.0;
constexpr float kMaxTrimDb = 12.0f;
constexpr int kReferenceSourceFile = 1;
// Used as a relative tolerance, with a floor for magnitudes below 1; see sameValue.
constexpr double kDoubleTolerance = 1.0e-12;

// Indexed by the stored "vScale" value, so reordering the factors changes how existing trees look.
// The default index 1 selects 0.75.
constexpr std::array<float, kNumVerticalScales> kVerticalScaleFactors { 0.5f, 0.75f, 1.0f, 2.0f, 5.0f };
constexpr std::array<int, 6> kOverlapFactors { 2, 4, 8, 16, 32, 64 };

// An absent property reads as a void var, which every ValueChecks reader
// treats as missing.
using ValueChecks::readBool;
using ValueChecks::readFiniteFloat;
using ValueChecks::readFiniteNumber;
using ValueChecks::readInt;

// Empty when the property is missing or not readable as an int; otherwise the nearest valid index.
// With a count of 4, a stored 9 becomes 3 and -2 becomes 0.
std::optional<int> readClamped (const juce::ValueTree& tree, const juce::Identifier& id, int count)
{
    if (const auto value = readInt (tree[id]))
        return juce::jlimit (0, count - 1, *value);
    return std::nullopt;
}

/** The property as its declared type; void when it cannot be read as one. */
juce::var asDeclaredType (const juce::var& value, PropertyType type)
{
    switch (type)
    {
        case PropertyType::Int:
            if (const auto v = ValueChecks::readInt (value))
                return *v;
            break;
        case PropertyType::Double:
            if (const auto v = ValueChecks::readFiniteNumber (value))
                return *v;
            break;
        case PropertyType::Bool:
            if (const auto v = ValueChecks::readBool (value))
                return *v;
            break;
        case PropertyType::String:
            // Numbers and bools are accepted here and become text; only values without a plain
            // text form are turned away.
            if (! value.isVoid() && ! value.isObject() && ! value.isArray() && ! value.isBinaryData())
                return value.toString();
            break;
    }
    // Void means unreadable. It stays distinct from 0, false and empty text, which are all valid
    // stored values.
    return {};
}

// Compares after conversion, so a tree holding XML text can match one holding numbers.
bool sameValue (const juce::var& a, const juce::var& b, PropertyType type)
{
    const auto x = asDeclaredType (a, type);
    const auto y = asDeclaredType (b, type);
    // If just one side is unreadable they differ. If neither can be read, the raw values decide:
    // for an Int, "abc" equals "abc" but not "abd".
    if (x.isVoid() || y.isVoid())
        return x.isVoid() && y.isVoid() && a == b;

    if (type == PropertyType::Double)
    {
        const double p = x, q = y;
        // The factor of at least 1 keeps the test usable near zero, where a purely relative
        // tolerance would shrink to nothing. Around 20.0 the allowed gap is 2e-11; around 0.0 it
        // is 1e-12.
        return std::abs (p - q) <= kDoubleTolerance * juce::jmax (1.0, std::abs (p), std::abs (q));
    }
    if (type == PropertyType::String)
        return x.toString() == y.toString();
    return x == y;
}
} // namespace

// The vector is constant after its first use, so pointers from findProperty stay valid. Each entry
// refers to its identifier rather than copying it.
const std::vector<Property>& getProperties()
{
    // Built on first use: the identifiers live in another translation unit.
    static const std::vector<Property> properties {
        { Ids::channelMode, PropertyType::Int, 0 },
        { Ids::viewMode, PropertyType::Int, 0 },
        { Ids::vScale, PropertyType::Int, 1 },
        { Ids::timeDivision, PropertyType::Int, 2 },
        { Ids::timeOffset, PropertyType::Double, 0.0 },
        { Ids::spectralColoring, PropertyType::Bool, false },
        { Ids::primaryVisible, PropertyType::Bool, true },
        { Ids::secondaryVisible, PropertyType::Bool, true },
        { Ids::ghostVisible, PropertyType::Bool, true },
        { Ids::infinitePeak, PropertyType::Bool, false },
        { Ids::wtfFftIndex, PropertyType::Int, 1 },
        { Ids::wtfScrollSpeed, PropertyType::Int, 2 },
        { Ids::wtfReassign, PropertyType::Bool, true },
        { Ids::wtfColorScheme, PropertyType::Int, 0 },
        { Ids::fftOrder, PropertyType::Int, SpectrumLimits::kDefaultFftOrder },
        { Ids::overlapFactor, PropertyType::Int, kDefaultOverlapFactor },
        // The analyser keeps its decay as a float; the tree holds it widened.
        { Ids::curveDecay, PropertyType::Double, (double) SpectrumLimits::kDefaultCurveDecay },
        { Ids::slope, PropertyType::Double, 0.0 },
        { Ids::smoothing, PropertyType::Int, 0 },
        { Ids::refPanelVisible, PropertyType::Bool, false },
        { Ids::refFilePath, PropertyType::String, juce::String() },
        { Ids::refLoopStart, PropertyType::Double, 0.0 },
        { Ids::refLoopEnd, PropertyType::Double, 20.0 },
        { Ids::refMatchLoudness, PropertyType::Bool, true },
        { Ids::refTrimDb, PropertyType::Double, 0.0 },
        { Ids::refPlaying, PropertyType::Bool, false },
        { Ids::refSource, PropertyType::Int, 0 },
    };
    return properties;
}

const Property* findProperty (const juce::Identifier& id)
{
    for (const auto& property : getProperties())
        if (property.id == id)
            return &property;
    return nullptr;
}

juce::ValueTree createDefault()
{
    juce::ValueTree tree (Ids::display);
    for (const auto& property : getProperties())
        tree.setProperty (property.id, property.defaultValue, nullptr);
    return tree;
}

void normaliseTypes (juce::ValueTree& tree)
{
    // Walks backwards because removing a property shifts the ones after it; going forwards would
    // skip the next one.
    for (int i = tree.getNumProperties(); --i >= 0;)
    {
        const auto name = tree.getPropertyName (i);
        if (const auto* property = findProperty (name))
        {
            const auto typed = asDeclaredType (tree.getProperty (name), property->type);
            if (typed.isVoid())
                tree.removeProperty (name, nullptr);
            else
                tree.setProperty (name, typed, nullptr);
        }
    }
}

bool areEquivalent (const juce::ValueTree& a, const juce::ValueTree& b)
{
    if (a.getType() != b.getType() || a.getNumProperties() != b.getNumProperties()
        || a.getNumChildren() != b.getNumChildren())
        return false;

    // Checking one direction is enough: names are unique within a tree and the counts already
    // match, so finding every name of the first in the second proves the sets equal. Property
    // order does not matter.
    for (int i = 0; i < a.getNumProperties(); ++i)
    {
        const auto name = a.getPropertyName (i);
        if (! b.hasProperty (name))
            return false;

        const auto& x = a.getProperty (name);
        const auto& y = b.getProperty (name);
        if (const auto* property = findProperty (name))
        {
            if (! sameValue (x, y, property->type))
                return false;
        }
        else if (x != y)
            return false;
    }

    // Children are compared by position and without the typed rules above, so their order and
    // stored types do count.
    for (int i = 0; i < a.getNumChildren(); ++i)
        if (! a.getChild (i).isEquivalentTo (b.getChild (i)))
            return false;
    return true;
}

// Does not modify the tree and fills in no defaults: a missing or unreadable property leaves its
// field empty.
Values read (const juce::ValueTree& tree)
{
    Values v;
    v.channelMode = readClamped (tree, Ids::channelMode, kNumChannelModes);
    // Unlike the clamped indices, an out-of-range view mode falls back to 0: a stored 7 gives 0,
    // not 2.
    if (const auto mode = readInt (tree[Ids::viewMode]))
        v.viewMode = (*mode >= 0 && *mode < kNumViewModes) ? *mode : 0;
    v.vScale = readClamped (tree, Ids::vScale, kNumVerticalScales);
    v.timeDivision = readClamped (tree, Ids::timeDivision, kNumTimeDivisions);
    v.timeOffset = readFiniteNumber (tree[Ids::timeOffset]);
    v.spectralColoring = readBool (tree[Ids::spectralColoring]);
    v.primaryVisible = readBool (tree[Ids::primaryVisible]);
    v.secondaryVisible = readBool (tree[Ids::secondaryVisible]);
    v.ghostVisible = readBool (tree[Ids::ghostVisible]);
    v.infinitePeak = readBool (tree[Ids::infinitePeak]);
    v.wtfFftIndex = readClamped (tree, Ids::wtfFftIndex, kNumWaterfallFftSizes);
    v.wtfScrollSpeed = readClamped (tree, Ids::wtfScrollSpeed, kNumScrollSpeeds);
    v.wtfReassign = readBool (tree[Ids::wtfReassign]);
    v.wtfColorScheme = readClamped (tree, Ids::wtfColorScheme, kNumColourSchemes);

    if (const auto order = readInt (tree[Ids::fftOrder]))
        v.fftOrder = juce::jlimit (SpectrumLimits::kMinFftOrder, SpectrumLimits::kMaxFftOrder, *order);
    // An unlisted factor is replaced by the default, not rounded to a neighbour: 16 is kept, 10
    // becomes 4.
    if (const auto overlap = readInt (tree[Ids::overlapFactor]))
        v.overlapFactor = std::find (kOverlapFactors.begin(), kOverlapFactors.end(), *overlap) != kOverlapFactors.end()
                              ? *overlap
                              : kDefaultOverlapFactor;
    v.curveDecay = readFiniteFloat (tree[Ids::curveDecay]);
    v.slope = readFiniteFloat (tree[Ids::slope]);
    v.smoothing = readClamped (tree, Ids::smoothing, kNumSmoothingModes);

    v.refPanelVisible = readBool (tree[Ids::refPanelVisible]);
    if (tree.hasProperty (Ids::refFilePath))
    {
        const auto path = tree.getProperty (Ids::refFilePath).toString();
        // A path from a project or preset is only followed to a real audio file.
        // One that names nothing at all is passed on, so the strip says "File
        // not found" instead of keeping (and later storing) the previous file.
        const bool missing = juce::File::isAbsolutePath (path) && ! juce::File (path).exists();
        // A relative path, a folder or an existing file with another extension passes none of the
        // three tests and leaves the field empty, so the current reference stays.
        if (path.isEmpty() || missing || isUsableReferenceFile (path))
            v.refFilePath = path;
    }

    const auto loopStart = readFiniteNumber (tree[Ids::refLoopStart]);
    const auto loopEnd = readFiniteNumber (tree[Ids::refLoopEnd]);
    // The ends are handled as a pair, since the limits for the end depend on the start. One
    // unreadable end drops both.
    if (loopStart && loopEnd)
    {
        const double start = juce::jmax (0.0, *loopStart);
        v.refLoopStart = start;
        // The end is measured from the corrected start: a stored -2.0 and 0.5 give a start of 0.0
        // and an end of 1.0, the minimum length.
        v.refLoopEnd = juce::jlimit (start + kMinLoopSeconds, start + ReferenceLimits::kMaxRegionSeconds, *loopEnd);
    }

    v.refMatchLoudness = readBool (tree[Ids::refMatchLoudness]);
    if (const auto trim = readFiniteFloat (tree[Ids::refTrimDb]))
        v.refTrimDb = juce::jlimit (-kMaxTrimDb, kMaxTrimDb, *trim);
    v.refPlaying = readBool (tree[Ids::refPlaying]);

    // An explicit source wins over the path, and any number other than 1 counts as 0. The fallback
    // needs a path accepted above, so a rejected one leaves the source empty too.
    if (const auto source = readInt (tree[Ids::refSource]))
        v.refSource = *source == kReferenceSourceFile ? kReferenceSourceFile : 0;
    else if (v.refFilePath)
        v.refSource = v.refFilePath->isNotEmpty() ? kReferenceSourceFile : 0;

    return v;
}

float verticalScaleFactor (int index)
{
    // Clamping comes before the cast to size_t, as a negative index would otherwise turn into a
    // huge one. Index -3 gives 0.5 and 9 gives 5.0.
    return kVerticalScaleFactors[(size_t) juce::jlimit (0, kNumVerticalScales - 1, index)];
}

bool isUsableReferenceFile (const juce::String& path)
{
    if (! ValueChecks::isAbsoluteRegularFile (path))
        return false;

    // The list is in lower case and the extension is lowered to match, so "TAKE.WAV" is accepted.
    static const juce::StringArray extensions { ".wav", ".aiff", ".aif", ".flac", ".ogg", ".mp3", ".m4a" };
    return extensions.contains (juce::File (path).getFileExtension().toLowerCase());
}

} // namespace orvanta::DisplayState
