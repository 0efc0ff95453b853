#pragma once

#include "services/DisplayStateIds.h"

#include <juce_data_structures/juce_data_structures.h>

#include <optional>
#include <vector>

namespace orvanta
{

/** The display state: the view settings that belong to a project or a preset,
    a flat "Display" tree of 27 properties. This namespace holds its property
    table, the defaults, and the rules every holder follows when it reads a
    tree that came from outside (a preset file or a host). */
namespace DisplayState
{
enum class PropertyType
{
    Int,
    Double,
    Bool,
    String
};

struct Property
{
    const juce::Identifier& id;
    PropertyType type;
    juce::var defaultValue;
};

/** The 27 properties in the order in which a default or captured tree sets them. */
const std::vector<Property>& getProperties();

/** The declared type of a property, or nullptr when the tree format does not
    know the name. */
const Property* findProperty (const juce::Identifier& id);

/** A new "Display" tree holding the 27 properties at their defaults. */
juce::ValueTree createDefault();

/** Converts each known property to its declared type (a tree read from XML
    holds only text) and removes those that cannot be read as that type, NaN
    and infinity included, so that they count as missing. Unknown properties
    are kept as they are. */
void normaliseTypes (juce::ValueTree& tree);

/** Equal type, the same property names, each known property equal as its
    declared type (text "13" equals 13; doubles within a relative 1e-12, as XML
    keeps 15 significant digits), unknown properties and children equal. */
bool areEquivalent (const juce::ValueTree& a, const juce::ValueTree& b);

/** What applying a tree does with each property: absent when the tree lacks it
    (the view keeps its setting), else the value after the table's mapping and
    clamps. */
struct Values
{
    std::optional<int> channelMode, viewMode, vScale, timeDivision;
    std::optional<double> timeOffset;
    std::optional<bool> spectralColoring, primaryVisible, secondaryVisible, ghostVisible, infinitePeak;
    std::optional<int> wtfFftIndex, wtfScrollSpeed, wtfColorScheme;
    std::optional<bool> wtfReassign;
    std::optional<int> fftOrder, overlapFactor, smoothing;
    std::optional<float> curveDecay, slope;
    std::optional<bool> refPanelVisible;
    /** Empty text clears the reference; otherwise an existing audio file, or
        an absolute path that names nothing (the strip then says so). */
    std::optional<juce::String> refFilePath;
    /** Present only when both loop ends are. */
    std::optional<double> refLoopStart, refLoopEnd;
    std::optional<bool> refMatchLoudness, refPlaying;
    std::optional<float> refTrimDb;
    /** 0 sidechain, 1 file; when the tree lacks it, derived from refFilePath. */
    std::optional<int> refSource;
};

Values read (const juce::ValueTree& tree);

/** The oscilloscope's vertical factor for a "vScale" index (clamped). */
float verticalScaleFactor (int index);

/** True for an absolute path naming an existing regular file whose extension
    is one of the reference formats (.wav .aiff .aif .flac .ogg .mp3 .m4a). */
bool isUsableReferenceFile (const juce::String& path);
} // namespace DisplayState

} // namespace orvanta
