#pragma once

#include <juce_data_structures/juce_data_structures.h>

namespace orvanta
{

/** The names of the display state: the tree type and its properties. Every
    reader and writer of the tree uses these constants and no other spelling. */
namespace DisplayStateIds
{
extern const juce::Identifier display;

extern const juce::Identifier channelMode;
extern const juce::Identifier viewMode;
extern const juce::Identifier vScale;
extern const juce::Identifier timeDivision;
extern const juce::Identifier spectralColoring;
extern const juce::Identifier timeOffset;
extern const juce::Identifier wtfFftIndex;
extern const juce::Identifier wtfColorScheme;
extern const juce::Identifier wtfScrollSpeed;
extern const juce::Identifier wtfReassign;
extern const juce::Identifier fftOrder;
extern const juce::Identifier overlapFactor;
extern const juce::Identifier curveDecay;
extern const juce::Identifier slope;
extern const juce::Identifier smoothing;
extern const juce::Identifier primaryVisible;
extern const juce::Identifier secondaryVisible;
extern const juce::Identifier ghostVisible;
extern const juce::Identifier infinitePeak;
extern const juce::Identifier refPanelVisible;
extern const juce::Identifier refFilePath;
extern const juce::Identifier refLoopStart;
extern const juce::Identifier refLoopEnd;
extern const juce::Identifier refMatchLoudness;
extern const juce::Identifier refTrimDb;
extern const juce::Identifier refPlaying;
extern const juce::Identifier refSource;

/** Carried only by the processor's copy: the name of the current preset. */
extern const juce::Identifier presetName;

/** The older name of the tree type, accepted when a plug-in state is restored. */
extern const juce::Identifier legacyDisplay;
} // namespace DisplayStateIds

} // namespace orvanta
