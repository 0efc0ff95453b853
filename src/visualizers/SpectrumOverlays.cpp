// The layers of the band strip, the piano strip, the hover readout and the
// frequency audition. Each draws nothing while its feature is off or idle.

#include "visualizers/SpectrumAnalyzer.h"

namespace orvanta
{

void SpectrumAnalyzer::setPianoKeyboard (bool shown)
{
    if (shown == pianoKeyboardEnabled)
        return;

    pianoKeyboardEnabled = shown;
    rebuildGridImage();
    rebuildCurvePaths();
    markDirtyAndRepaint();
}

void SpectrumAnalyzer::drawBandStrip (juce::Graphics&) {}

void SpectrumAnalyzer::drawPianoStrip (juce::Graphics&, juce::Rectangle<float>) {}

void SpectrumAnalyzer::drawFrequencyAudition (juce::Graphics&) {}

void SpectrumAnalyzer::drawHoveredBand (juce::Graphics&) {}

void SpectrumAnalyzer::drawBandAudition (juce::Graphics&) {}

void SpectrumAnalyzer::drawHoverReadout (juce::Graphics&) {}

void SpectrumAnalyzer::drawPianoHighlight (juce::Graphics&) {}

} // namespace orvanta
