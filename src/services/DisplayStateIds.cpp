/*
 * Defines the identifiers through which display trees are built, read and compared. They are
 * constructed during static initialisation, so a namespace-scope object elsewhere must not read
 * them while it is being constructed itself.
 */
#include "services/DisplayStateIds.h"

namespace orvanta::DisplayStateIds
{

const juce::Identifier display { "Display" };

// These strings become attribute names when a tree is written as XML. After a renaming, the value
// in an existing file would count as an unknown property and no longer be read.
const juce::Identifier channelMode { "channelMode" };
const juce::Identifier viewMode { "viewMode" };
const juce::Identifier vScale { "vScale" };
const juce::Identifier timeDivision { "timeDivision" };
const juce::Identifier spectralColoring { "spectralColoring" };
const juce::Identifier timeOffset { "timeOffset" };
const juce::Identifier wtfFftIndex { "wtfFftIndex" };
const juce::Identifier wtfColorScheme { "wtfColorScheme" };
const juce::Identifier wtfScrollSpeed { "wtfScrollSpeed" };
const juce::Identifier wtfReassign { "wtfReassign" };
const juce::Identifier fftOrder { "fftOrder" };
const juce::Identifier overlapFactor { "overlapFactor" };
const juce::Identifier curveDecay { "curveDecay" };
const juce::Identifier slope { "slope" };
const juce::Identifier smoothing { "smoothing" };
const juce::Identifier primaryVisible { "primaryVisible" };
const juce::Identifier secondaryVisible { "secondaryVisible" };
const juce::Identifier ghostVisible { "ghostVisible" };
const juce::Identifier infinitePeak { "infinitePeak" };
const juce::Identifier refPanelVisible { "refPanelVisible" };
const juce::Identifier refFilePath { "refFilePath" };
const juce::Identifier refLoopStart { "refLoopStart" };
const juce::Identifier refLoopEnd { "refLoopEnd" };
const juce::Identifier refMatchLoudness { "refMatchLoudness" };
const juce::Identifier refTrimDb { "refTrimDb" };
const juce::Identifier refPlaying { "refPlaying" };
const juce::Identifier refSource { "refSource" };

// Not in the property table, so normaliseTypes keeps it untouched and areEquivalent compares it
// without type conversion.
const juce::Identifier presetName { "presetName" };
const juce::Identifier legacyDisplay { "DisplaySettings" };

} // namespace orvanta::DisplayStateIds
