// The spectrum's mouse gestures: hover readout, band audition in the band
// strip, frequency audition with the right button, click to clear and the
// Command + wheel level zoom.
#include "visualizers/SpectrumAnalyzer.h"

#include "services/SpectrumLimits.h"
#include "visualizers/BandHints.h"
#include "visualizers/SpectrumDrawing.h"

#include <algorithm>
#include <cmath>

namespace orvanta
{

namespace
{
using spectrum::kBandStripBottom;
using spectrum::kBandStripHeight;
using spectrum::kBandStripTop;

constexpr int kHoverZoneNone = 0;
constexpr int kHoverZoneBandStrip = 1;
constexpr int kHoverZonePlot = 2;

// What the view reports when an audition ends.
constexpr float kIdleAuditionHz = 1000.0f;
constexpr float kIdleFrequencyQ = 0.5f;
constexpr float kIdleBandQ = 1.0f;

// Level zoom: each wheel unit scales both ends by 8 %.
constexpr float kWheelZoomPerUnit = 0.08f;
// The floor keeps the factor positive, so a large wheel step cannot swap the signs of the range's
// ends. A step of 1 gives 0.92, a step of 12 would give 0.04 and is held at 0.1, and a step of -50
// would give 5 and is held at 4.
constexpr float kMinZoomFactor = 0.1f;
constexpr float kMaxZoomFactor = 4.0f;
// The level range's controls in the preferences have the same limits.
constexpr float kZoomMinDbLow = SpectrumLimits::kLowestMinDb;
constexpr float kZoomMinDbHigh = SpectrumLimits::kHighestMinDb;
constexpr float kZoomMaxDbLow = SpectrumLimits::kLowestMaxDb;
constexpr float kZoomMaxDbHigh = SpectrumLimits::kHighestMaxDb;
constexpr float kMinZoomSpanDb = 12.0f;
constexpr float kWheelDeadZone = 0.00001f;
constexpr float kZoomChangeEpsilon = 0.0001f;

const char* const kBandHintLabel = "CLICK | DRAG";
const char* const kBandHintText = "L: pass  R: reject  |  Cmd: keep";
const char* const kPlotHintLabel = "R CLICK | DRAG";
const char* const kPlotHintText = "Audition freq  |  Change Q";
} // namespace

//==============================================================================
bool SpectrumAnalyzer::isInPlot (juce::Point<float> p) const noexcept
{
    // The left and top edges belong to the plot, the right and bottom edges do not, so a plot of
    // zero width or height contains no point.
    return p.x >= plotArea.getX() && p.x < plotArea.getRight() && p.y >= plotArea.getY()
           && p.y < plotArea.getBottom();
}

bool SpectrumAnalyzer::isInBandStrip (juce::Point<float> p) const noexcept
{
    // All four edges count as inside here, unlike in isInPlot. With the hints switched off no
    // point is in the strip, and its presses and hovers fall through to the plot tests.
    return bandHintsEnabled && p.y >= (float) kBandStripTop && p.y <= kBandStripBottom && p.x >= plotArea.getX()
           && p.x <= plotArea.getRight();
}

int SpectrumAnalyzer::zoneAt (juce::Point<float> p) const noexcept
{
    if (isInBandStrip (p))
        return kHoverZoneBandStrip;
    return isInPlot (p) ? kHoverZonePlot : kHoverZoneNone;
}

juce::Rectangle<int> SpectrumAnalyzer::bandStripRepaintArea() const noexcept
{
    return { (int) plotArea.getX(), kBandStripTop, (int) plotArea.getWidth(), kBandStripHeight };
}

float SpectrumAnalyzer::levelAt (float y) const noexcept
{
    float top = plotArea.getY();
    float height = plotArea.getHeight();
    // Each pane of the split view spans the full level range in half the height. With a plot top
    // of 20 and a height of 200, y = 170 is measured from 120 and reads the same level as y = 70
    // in the upper pane.
    if (splitView)
    {
        height *= 0.5f;
        if (y >= top + height)
            top += height;
    }
    return range.yToLevel (y, top, height);
}

//==============================================================================
void SpectrumAnalyzer::mouseMove (const juce::MouseEvent& e)
{
    const auto p = e.position;

    if (isInPlot (p))
    {
        // The hover values must be stored before repaintHoverOverlay, which works out the new
        // overlay area from them.
        hoverPosition = p;
        hoverFrequency = range.xToFrequency (p.x - plotArea.getX(), plotArea.getWidth());
        hoverDb = levelAt (p.y);
        tooltipVisible = true;
        repaintHoverOverlay();
    }
    else if (tooltipVisible)
    {
        // With the flag cleared first, the new overlay area is empty and just the previously
        // painted one is repainted, which erases the crosshair.
        tooltipVisible = false;
        repaintHoverOverlay();
    }

    const int zone = zoneAt (p);
    // Hints and cursor change only when the pointer crosses into another zone, not on each move
    // within one.
    if (zone != hoverZone)
    {
        hoverZone = zone;
        if (hintManager != nullptr)
        {
            if (zone == kHoverZoneBandStrip)
                hoverHint = hintManager->addHint (kBandHintLabel, kBandHintText, HintManager::kHoverPriority);
            else if (zone == kHoverZonePlot)
                hoverHint = hintManager->addHint (kPlotHintLabel, kPlotHintText, HintManager::kHoverPriority);
            else
                hoverHint.reset();
        }
        setMouseCursor (zone == kHoverZoneBandStrip ? juce::MouseCursor::PointingHandCursor
                                                    : juce::MouseCursor::NormalCursor);
    }

    // -1 stands for no band. Comparing with hoveredBand limits the strip's repaints to moves that
    // reach another band or leave the strip.
    const int band = zone == kHoverZoneBandStrip
                         ? bandIndexForFrequency (range.xToFrequency (p.x - plotArea.getX(), plotArea.getWidth()))
                         : -1;
    if (band != hoveredBand)
    {
        hoveredBand = band;
        repaint (bandStripRepaintArea());
    }
}

void SpectrumAnalyzer::mouseExit (const juce::MouseEvent&)
{
    if (tooltipVisible)
    {
        tooltipVisible = false;
        repaintHoverOverlay();
    }
    // Forgetting the zone makes the next mouseMove inside the view count as a crossing, so the
    // hint and cursor are set again on return.
    hoverZone = kHoverZoneNone;
    if (hintManager != nullptr)
        hoverHint.reset();
    setMouseCursor (juce::MouseCursor::NormalCursor);
    if (hoveredBand != -1)
    {
        hoveredBand = -1;
        repaint (bandStripRepaintArea());
    }
}

void SpectrumAnalyzer::mouseDown (const juce::MouseEvent& e)
{
    const auto p = e.position;

    if (isInBandStrip (p))
    {
        const int band = bandIndexForFrequency (range.xToFrequency (p.x - plotArea.getX(), plotArea.getWidth()));
        if (band >= 0)
        {
            // Both flags come from the press and hold for the whole drag. They are set before
            // selectBand because it passes bandReject on to the callback. A latched band outlives
            // mouseUp.
            bandLatched = e.mods.isCommandDown();
            bandReject = e.mods.isRightButtonDown();
            selectBand (band);
            return;
        }
    }

    if (p.x < plotArea.getX())
        return;

    if (! e.mods.isRightButtonDown())
    {
        // A click in the plot with any button but the right one also ends a latched band, which
        // mouseUp leaves running.
        if (isInPlot (p))
        {
            clearBandAudition();
            resetTraces();
        }
        return;
    }

    if (isInPlot (p) && plotHasSize())
    {
        // The flag is cleared without repaintHoverOverlay because the full repaint below also
        // removes the readout.
        tooltipVisible = false;
        audition.begin (p, plotArea, range);
        if (onFrequencyAudition != nullptr)
            onFrequencyAudition (true, audition.frequencyHz, audition.q);
        repaint();
    }
}

void SpectrumAnalyzer::mouseDrag (const juce::MouseEvent& e)
{
    const auto p = e.position;

    if (bandHintsEnabled && selectedBand >= 0 && isInBandStrip (p))
    {
        const int band = bandIndexForFrequency (range.xToFrequency (p.x - plotArea.getX(), plotArea.getWidth()));
        // Selecting a band rebuilds the grid image, so drag events within the same band are
        // skipped. Leaving the strip keeps the last band selected.
        if (band >= 0 && band != selectedBand)
            selectBand (band);
    }

    // There is no plot test here: once begun, the audition follows the pointer outside the plot
    // too.
    if (audition.active)
    {
        audition.update (p, plotArea, range);
        if (onFrequencyAudition != nullptr)
            onFrequencyAudition (true, audition.frequencyHz, audition.q);
        repaint();
    }
}

void SpectrumAnalyzer::mouseUp (const juce::MouseEvent& e)
{
    // The band ends on the release of any button, unlike the frequency audition below.
    if (selectedBand >= 0 && ! bandLatched)
        clearBandAudition();

    // A mouse-up event carries the button that was released.
    if (audition.active && e.mods.isRightButtonDown())
    {
        audition.clear();
        if (onFrequencyAudition != nullptr)
            onFrequencyAudition (false, kIdleAuditionHz, kIdleFrequencyQ);
        repaint();
    }
}

void SpectrumAnalyzer::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    if (! e.mods.isCommandDown() || ! isInPlot (e.position))
    {
        // The base class hands the event to the parent, so a plain wheel can still scroll an
        // enclosing view.
        juce::Component::mouseWheelMove (e, wheel);
        return;
    }

    // Undoing the system's reversed scrolling makes the same wheel movement zoom in the same
    // direction under either setting.
    const float d = wheel.isReversed ? -wheel.deltaY : wheel.deltaY;
    if (std::abs (d) < kWheelDeadZone)
        return;

    const float factor = juce::jlimit (kMinZoomFactor, kMaxZoomFactor, 1.0f - kWheelZoomPerUnit * d);
    // Both ends scale about 0 dB: at a factor of 0.92, -100 becomes -92 and 10 becomes 9.2 before
    // the limits apply.
    const float newMin = juce::jlimit (kZoomMinDbLow, kZoomMinDbHigh, range.minDb * factor);
    const float newMax = juce::jlimit (kZoomMaxDbLow, kZoomMaxDbHigh, range.maxDb * factor);

    // A zoom that would leave under 12 dB is dropped whole rather than trimmed. The second test
    // stops callbacks once both ends rest at their limits.
    if (newMax - newMin < kMinZoomSpanDb
        || (std::abs (newMin - range.minDb) < kZoomChangeEpsilon && std::abs (newMax - range.maxDb) < kZoomChangeEpsilon))
        return;

    setDbRange (newMin, newMax);
    if (onRangeChanged != nullptr)
        onRangeChanged();
}

//==============================================================================
void SpectrumAnalyzer::selectBand (int index)
{
    // The index must be valid, as it is used unchecked; mouseDown and mouseDrag rule out negative
    // values first.
    const auto& band = frequencyBands()[(size_t) index];
    selectedBand = index;
    selectedBandLowHz = band.lowHz;
    selectedBandHighHz = band.highHz;
    // The strip marks the auditioned band's edges.
    rebuildGridImage();
    repaint();
    if (onBandAudition != nullptr)
        onBandAudition (true, band.centreHz(), band.q(), bandReject);
}

void SpectrumAnalyzer::clearBandAudition()
{
    // With nothing selected this returns at once, so plot clicks can call it freely without a grid
    // rebuild or a second end report.
    if (selectedBand < 0)
        return;

    selectedBandLowHz = 0.0f;
    selectedBandHighHz = 0.0f;
    bandLatched = false;
    bandReject = false;
    selectedBand = -1;
    rebuildGridImage();
    repaint();
    if (onBandAudition != nullptr)
        onBandAudition (false, kIdleAuditionHz, kIdleBandQ, false);
}

void SpectrumAnalyzer::setBandHints (bool enabled)
{
    bandHintsEnabled = enabled;
    // The strip is part of the cached grid image, so a repaint alone would still show its former
    // state.
    rebuildGridImage();
    repaint();
}

void SpectrumAnalyzer::setPianoKeyboard (bool enabled)
{
    if (enabled == pianoKeyboardEnabled)
        return;
    pianoKeyboardEnabled = enabled;
    rebuildGridImage(); // the plot loses or regains the strip's height
    // This follows rebuildGridImage because that call sets the new plotArea.
    rebuildCurvePaths();
    repaint();
}

} // namespace orvanta
