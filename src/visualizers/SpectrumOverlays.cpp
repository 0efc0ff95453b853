// The spectrum's strips and per-paint overlays: band strip and piano strip
// (grid layer), hovered-band and band-audition highlights, the frequency
// audition bell, the hover crosshair with its readout and the piano-key highlight.
#include "visualizers/SpectrumAnalyzer.h"

#include "ui/MonoTypefaces.h"
#include "ui/ThemePalette.h"
#include "visualizers/BandHints.h"
#include "visualizers/HoverReadout.h"
#include "visualizers/PianoStrip.h"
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
constexpr float kBandFontHeight = 12.0f;

// The piano strip keeps its colours in every theme.
const juce::Colour kWhiteKeyColour { 0xFF8DA492 };
// The alpha of 0x66 lets 40 % of this colour through, so separators darken the white keys instead
// of covering them.
const juce::Colour kKeySeparatorColour { 0x66091209 };
const juce::Colour kBlackKeyColour { 0xFF0F1D15 };
constexpr float kMinSeparatorSpacing = 2.5f;
constexpr float kMinLabelSpace = 5.0f;
constexpr float kLabelOverlap = 3.0f;
constexpr float kOctaveFontHeight = 10.0f;
constexpr float kMinOctaveLabelWidth = 13.0f;
constexpr float kMinHighlightWidth = 2.0f;
constexpr float kPianoHighlightAlpha = 0.55f;

constexpr juce::uint8 kHoveredBandAlpha = 46;
constexpr juce::uint8 kBandRampAlpha = 38;
constexpr juce::uint8 kBandEdgeAlpha = 153;
const juce::Colour kRejectColour { 0xFFE05A4F };
// Dash and gap lengths in pixels: 4 drawn, 3 left open.
constexpr float kRejectDashes[] = { 4.0f, 3.0f };

// Hover crosshair and readout.
constexpr juce::uint8 kCrosshairAlpha = 0x66;
constexpr juce::uint8 kMarkerAlpha = 0xE6;
constexpr float kMarkerRadius = 3.0f;
// The readout's sizes depend on one another: 146 is the narrow text width of 126 plus the padding
// of 20, and the padding is the left inset of 10 on both sides.
constexpr int kReadoutMinWidth = 146;
constexpr int kReadoutPadding = 20;
// 26 is the top inset of 7 twice plus three row gaps of 4, so a change to either needs a change
// here.
constexpr int kReadoutExtraHeight = 26;
constexpr float kReadoutCorner = 4.0f;
constexpr juce::uint8 kReadoutFillAlpha = 0xE6;
constexpr juce::uint8 kReadoutBorderAlpha = 0x80;
constexpr int kReadoutTextLeft = 10;
constexpr int kReadoutTextTop = 7;
constexpr int kReadoutRowGap = 4;
constexpr int kReadoutNarrowTextWidth = 126;

// Frequency audition bell and label.
constexpr juce::uint8 kBellFillAlpha = 0x26;
constexpr juce::uint8 kBellStrokeAlpha = 0xCC;
constexpr float kBellStroke = 1.5f;
constexpr juce::uint8 kAuditionLabelAlpha = 0xBF;
// The lift exceeds the label's height of 16 by 6, which leaves 6 pixels between the label and the
// 0 dB level.
constexpr float kAuditionLabelLift = 22.0f;
constexpr float kAuditionLabelHeight = 16.0f;
constexpr float kAuditionLabelCorner = 3.0f;
} // namespace

//==============================================================================
void SpectrumAnalyzer::drawBandStrip (juce::Graphics& g)
{
    const float width = plotArea.getWidth();
    auto xOf = [&] (float f) { return plotArea.getX() + range.frequencyToX (f, width); };

    g.setFont (monoFontBold (kBandFontHeight));
    const auto& bands = frequencyBands();
    for (int i = 0; i < kNumFrequencyBands; ++i)
    {
        const auto& band = bands[(size_t) i];
        // A band is cut to the visible range: one from 200 to 500 Hz in a view ending at 300 Hz is
        // laid out from 200 to 300. A band wholly outside gives lo >= hi and is skipped.
        const float lo = std::max (band.lowHz, range.minFreq);
        const float hi = std::min (band.highHz, range.maxFreq);
        if (lo >= hi)
            continue;
        const float x0 = xOf (lo);
        const float x1 = xOf (hi);

        if (i == selectedBand)
        {
            g.setColour (ThemePalette::accent);
            // An edge is marked only where the band really ends inside the view; a side cut off by
            // the view's limit gets no line.
            if (lo > range.minFreq)
                g.fillRect ((int) x0, kBandStripTop, 1, kBandStripHeight);
            if (hi < range.maxFreq)
                g.fillRect ((int) x1, kBandStripTop, 1, kBandStripHeight);
        }

        g.setColour (labelColour);
        // The name is centred in the visible part of the band, and the final false means that a
        // name too long for it gets no ellipsis.
        g.drawText (band.name, (int) x0, kBandStripTop, (int) (x1 - x0), kBandStripHeight,
                    juce::Justification::centred, false);

        // Each band draws its upper edge only, so neighbours do not draw a shared edge twice. The
        // selected band skips its own, which would paint grid colour over the accent line just
        // drawn.
        if (i != selectedBand && range.minFreq < band.highHz && band.highHz < range.maxFreq)
        {
            g.setColour (gridColour);
            g.fillRect ((int) xOf (band.highHz), kBandStripTop, 1, kBandStripHeight);
        }
    }

    if (width > 0.0f)
    {
        g.setColour (gridColour);
        g.fillRect (plotArea.getX(), kBandStripBottom, width, 1.0f);
    }
}

void SpectrumAnalyzer::drawPianoStrip (juce::Graphics& g, juce::Rectangle<float> area)
{
    if (area.getWidth() <= 0.0f || area.getHeight() <= 0.0f || range.minFreq >= range.maxFreq)
        return;

    using namespace PianoKeys;
    auto xOf = [&] (float f) { return plotArea.getX() + range.frequencyToX (f, plotArea.getWidth()); };
    // Keys that straddle the view's limits are cut there, so nothing is drawn beside the plot.
    auto clampF = [&] (float f) { return juce::jlimit (range.minFreq, range.maxFreq, f); };

    g.setColour (kWhiteKeyColour);
    g.fillRect (area);

    // One extra note at either end takes in keys that are only partly visible; a lowest note value
    // of 15.5 starts the loops at 14. The loops drop whatever lies outside.
    const int nLo = juce::jlimit (kLowestNote, kHighestNote, (int) std::floor (frequencyToNote (range.minFreq)) - 1);
    const int nHi = juce::jlimit (kLowestNote, kHighestNote, (int) std::ceil (frequencyToNote (range.maxFreq)) + 1);

    g.setColour (kKeySeparatorColour);
    for (int n = nLo; n <= nHi; ++n)
    {
        // The painting order matters: white background, separators, black keys over them, and the
        // octave labels last.
        if (isBlackKey (n))
            continue;
        const float upper = keyUpperEdgeHz (n);
        if (! (range.minFreq < upper && upper < range.maxFreq))
            continue;
        // When keys get narrower than 2.5 pixels their separators are left out; otherwise a wide
        // frequency range would turn the strip into a solid block of lines.
        if (xOf (upper) - xOf (clampF (keyLowerEdgeHz (n))) >= kMinSeparatorSpacing)
            g.fillRect ((float) juce::roundToInt (xOf (upper)), area.getY(), 1.0f, area.getHeight());
    }

    const float blackHeight = kBlackKeyHeightRatio * area.getHeight();
    g.setColour (kBlackKeyColour);
    for (int n = nLo; n <= nHi; ++n)
    {
        if (! isBlackKey (n))
            continue;
        // The half width is added in semitones before the conversion to Hz, so black keys stay
        // centred on their note on the logarithmic pitch scale.
        const float lo = noteToFrequency ((float) n - kBlackKeyHalfWidth);
        const float hi = noteToFrequency ((float) n + kBlackKeyHalfWidth);
        if (hi <= range.minFreq || lo >= range.maxFreq)
            continue;
        const float xa = xOf (clampF (lo));
        const float xb = xOf (clampF (hi));
        // At least one pixel is drawn, so black keys stay visible when the range squeezes them.
        g.fillRect (xa, area.getY(), std::max (1.0f, xb - xa), blackHeight);
    }

    if (area.getHeight() - blackHeight < kMinLabelSpace)
        return;

    // Labels may reach 3 pixels up into the black keys. With black keys 14 high in a strip of 20,
    // 6 pixels remain, the label is 9 high, and the font is limited to that height.
    const float labelHeight = std::min (area.getHeight() - blackHeight + kLabelOverlap, area.getHeight());
    g.setFont (monoFont (std::min (labelHeight, kOctaveFontHeight * ThemePalette::textScale)));
    for (int n = nLo; n <= nHi; ++n)
    {
        // Multiples of an octave are the C keys, and the label subtracts one from the octave
        // count, so note 60 reads C4.
        if (n % kSemitonesPerOctave != 0)
            continue;
        const float lo = keyLowerEdgeHz (n);
        const float hi = keyUpperEdgeHz (n);
        if (hi <= range.minFreq || lo >= range.maxFreq)
            continue;
        const float xa = xOf (clampF (lo));
        const float xb = xOf (clampF (hi));
        // The width is measured after the cut at the view's limits, so a C that is mostly out of
        // view loses its label.
        if (xb - xa >= kMinOctaveLabelWidth)
            g.drawText ("C" + juce::String (n / kSemitonesPerOctave - 1),
                        juce::Rectangle<float> (xa, area.getBottom() - labelHeight, xb - xa, labelHeight),
                        juce::Justification::centred, false);
    }
}

//==============================================================================
void SpectrumAnalyzer::drawHoveredBand (juce::Graphics& g)
{
    // The hover highlight gives way while a band is being auditioned, so the two accents never
    // overlap. The range checks guard the array index below.
    if (! bandHintsEnabled || hoveredBand < 0 || hoveredBand >= kNumFrequencyBands || selectedBand >= 0)
        return;

    const auto& band = frequencyBands()[(size_t) hoveredBand];
    const float lo = std::max (band.lowHz, range.minFreq);
    const float hi = std::min (band.highHz, range.maxFreq);
    if (lo >= hi)
        return;
    const float x0 = plotArea.getX() + range.frequencyToX (lo, plotArea.getWidth());
    const float x1 = plotArea.getX() + range.frequencyToX (hi, plotArea.getWidth());

    g.setColour (ThemePalette::accent.withAlpha (kHoveredBandAlpha));
    g.fillRect (x0, (float) kBandStripTop, x1 - x0, (float) kBandStripHeight);
}

void SpectrumAnalyzer::drawBandAudition (juce::Graphics& g)
{
    // The bounds are copies made by selectBand; clearBandAudition sets both to zero, which also
    // fails this test.
    if (selectedBand < 0 || ! (selectedBandLowHz < selectedBandHighHz))
        return;

    const float lo = std::max (selectedBandLowHz, range.minFreq);
    const float hi = std::min (selectedBandHighHz, range.maxFreq);
    if (lo >= hi)
        return;
    const float x0 = plotArea.getX() + range.frequencyToX (lo, plotArea.getWidth());
    const float x1 = plotArea.getX() + range.frequencyToX (hi, plotArea.getWidth());
    const float top = plotArea.getY();
    const float bottom = plotArea.getBottom();

    const auto rgb = bandReject ? kRejectColour : ThemePalette::accent;
    // The ramp runs vertically from fully transparent at the plot's top to an alpha of 38, about
    // 15 %, at its bottom, which leaves the curves readable.
    g.setGradientFill (juce::ColourGradient (rgb.withAlpha ((juce::uint8) 0), 0.0f, top,
                                             rgb.withAlpha (kBandRampAlpha), 0.0f, bottom, false));
    g.fillRect (x0, top, x1 - x0, plotArea.getHeight());

    g.setColour (rgb.withAlpha (kBandEdgeAlpha));
    // Reject differs from pass by its dashes as well as its colour, so the modes can be told apart
    // without relying on colour.
    auto edge = [&] (float x)
    {
        if (bandReject)
            g.drawDashedLine ({ x, top, x, bottom }, kRejectDashes, juce::numElementsInArray (kRejectDashes), 1.0f);
        else
            g.fillRect ((float) (int) x, top, 1.0f, plotArea.getHeight());
    };
    if (lo > range.minFreq)
        edge (x0);
    if (hi < range.maxFreq)
        edge (x1);
}

void SpectrumAnalyzer::drawPianoHighlight (juce::Graphics& g)
{
    if (! pianoKeyboardEnabled || ! tooltipVisible)
        return;

    using namespace PianoKeys;
    const auto strip = pianoStripBounds();
    // The hover test is written as a negated range check so that a NaN frequency also returns
    // here.
    if (strip.getWidth() <= 0.0f || strip.getHeight() <= 0.0f || range.minFreq >= range.maxFreq
        || ! (hoverFrequency >= range.minFreq && hoverFrequency <= range.maxFreq))
        return;

    auto xOf = [&] (float f) { return plotArea.getX() + range.frequencyToX (f, plotArea.getWidth()); };
    auto clampF = [&] (float f) { return juce::jlimit (range.minFreq, range.maxFreq, f); };

    // The key is the semitone nearest to the hovered frequency. The pointer is over the plot, not
    // the strip, so its height plays no part in choosing between black and white keys.
    const int n = juce::jlimit (kLowestNote, kHighestNote, (int) std::round (frequencyToNote (hoverFrequency)));
    const bool black = isBlackKey (n);
    const float lo = black ? noteToFrequency ((float) n - kBlackKeyHalfWidth) : keyLowerEdgeHz (n);
    const float hi = black ? noteToFrequency ((float) n + kBlackKeyHalfWidth) : keyUpperEdgeHz (n);
    const float xa = xOf (clampF (lo));
    const float xb = xOf (clampF (hi));
    // Edges and height follow the same rules as in drawPianoStrip, so the highlight lies exactly
    // on the drawn key.
    const float height = black ? strip.getHeight() * kBlackKeyHeightRatio : strip.getHeight();

    g.setColour (ThemePalette::accent.withAlpha (kPianoHighlightAlpha));
    // A narrow key is widened to 2 pixels, and the intersection then trims what this pushes past
    // the strip's right end.
    g.fillRect (juce::Rectangle<float> (xa, strip.getY(), std::max (kMinHighlightWidth, xb - xa), height)
                    .getIntersection (strip));

    g.setColour (ThemePalette::accent);
    // The line marks the exact frequency inside the key, which alone shows just the nearest note.
    g.drawVerticalLine (juce::roundToInt (xOf (clampF (hoverFrequency))), strip.getY(), strip.getBottom());
}

//==============================================================================
void SpectrumAnalyzer::drawHoverReadout (juce::Graphics& g)
{
    if (! tooltipVisible)
        return;

    const float plotX = plotArea.getX();
    const float plotY = plotArea.getY();
    const float plotW = plotArea.getWidth();
    const float plotH = plotArea.getHeight();
    const float paneH = splitView ? plotH * 0.5f : plotH;
    auto levelToY = [&] (float level, float paneTop)
    { return spectrum::levelToPaneY (level, range.minDb, range.maxDb, paneTop, paneH); };

    // Crosshair.
    g.setColour (ThemePalette::textDim.withAlpha (kCrosshairAlpha));
    // Positions are truncated to whole pixels so the 1-pixel lines stay sharp. hoverOverlayArea
    // truncates in the same way and must be kept in step.
    if (plotH > 0.0f)
        g.fillRect ((float) (int) hoverPosition.x, plotY, 1.0f, plotH);
    if (plotW > 0.0f)
    {
        // In split view the hovered level is drawn in both panes, so it can be compared across
        // them. In a single pane the pointer's own height is used directly.
        if (splitView)
        {
            g.fillRect (plotX, (float) (int) levelToY (hoverDb, plotY), plotW, 1.0f);
            g.fillRect (plotX, (float) (int) levelToY (hoverDb, plotY + paneH), plotW, 1.0f);
        }
        else
        {
            g.fillRect (plotX, (float) (int) hoverPosition.y, plotW, 1.0f);
        }
    }

    // Switching the tooltip off removes the markers and the box but leaves the crosshair.
    if (! showTooltip)
        return;

    // Markers on the latest analysis at the hovered bin.
    const int bin = hoverBin();
    auto marker = [&] (const std::vector<float>& dB, float paneTop, juce::Colour colour)
    {
        // An analysis that is empty or shorter than the hovered bin gets no marker. The marker
        // sits at the pointer's x, not at the bin's centre.
        if (bin < 0 || bin >= (int) dB.size())
            return;
        const float y = levelToY (dB[(size_t) bin], paneTop);
        g.setColour (colour.withAlpha (kMarkerAlpha));
        g.fillEllipse (hoverPosition.x - kMarkerRadius, y - kMarkerRadius, 2.0f * kMarkerRadius, 2.0f * kMarkerRadius);
    };
    if (primaryVisible)
        marker (analysisDb[0], plotY, midColour);
    if (secondaryVisible)
        marker (analysisDb[1], splitView ? plotY + paneH : plotY, sideColour);

    // Readout box. Its texts and their widths are remade only when they change.
    const auto box = hoverReadoutBox();
    // These must be read after hoverReadoutBox, which updates the texts they measure.
    const int rowHeight = hoverText.getRowHeight();
    const int widest = hoverText.getWidestRow();
    // This repeats the width worked out in hoverReadoutBox, and the two have to agree.
    const int boxW = std::max (widest + kReadoutPadding, kReadoutMinWidth);
    const juce::Colour rowColours[] = { ThemePalette::text, ThemePalette::text, ThemePalette::primary };

    const float x = box.getX();
    const float y = box.getY();
    g.setColour (ThemePalette::background.withAlpha (kReadoutFillAlpha));
    g.fillRoundedRectangle (box, kReadoutCorner);
    g.setColour (ThemePalette::border.withAlpha (kReadoutBorderAlpha));
    g.drawRoundedRectangle (box, kReadoutCorner, 1.0f);

    g.setFont (hoverText.getFont());
    // A widest row of 100 gives a box of 146 and 126 pixels for text; a widest row of 150 gives a
    // box of 170 and 150 for text.
    const int textWidth = boxW > kReadoutMinWidth ? widest : kReadoutNarrowTextWidth;
    for (int k = 0; k < 3; ++k)
    {
        g.setColour (rowColours[k]);
        // Rows are one row height plus the gap apart: at a row height of 14 they start 7, 25 and
        // 43 pixels below the box's top.
        g.drawText (hoverText.getRow (k), (int) x + kReadoutTextLeft, (int) y + kReadoutTextTop + k * (rowHeight + kReadoutRowGap),
                    textWidth, rowHeight + kReadoutRowGap, juce::Justification::centredLeft, true);
    }
}

int SpectrumAnalyzer::hoverBin() const noexcept
{
    // A rate or size that gives no finite bin marks bin 1.
    const double quotient = (double) hoverFrequency / (sampleRate / (double) fftSize);
    // At 48000 Hz with 2048 points a bin is 23.4375 Hz wide, so 1000 Hz gives 42.67 and rounds to
    // bin 43.
    const int bin = std::isfinite (quotient) ? (int) std::round (quotient) : 1;
    // Bin 0, the DC bin, is never chosen, and frequencies above the last bin use the last one.
    return bin < 1 ? 1 : std::min (bin, numBins - 1);
}

juce::Rectangle<float> SpectrumAnalyzer::hoverReadoutBox()
{
    // The texts are refreshed before they are measured, as the box's size depends on them.
    // Painting and hoverOverlayArea both take the box from here, so the repainted area fits what
    // is drawn.
    hoverText.update (hoverFrequency, hoverDb, ThemePalette::textScale);
    const int boxW = std::max (hoverText.getWidestRow() + kReadoutPadding, kReadoutMinWidth);
    // With rows 14 high the box is 3 * 14 + 26 = 68 pixels high.
    const int boxH = 3 * hoverText.getRowHeight() + kReadoutExtraHeight;
    return HoverReadout::placeBox (hoverPosition, (float) boxW, (float) boxH, plotArea);
}

juce::RectangleList<int> SpectrumAnalyzer::hoverOverlayArea()
{
    // Each shape's smallest integer container, widened where the drawing is
    // antialiased (markers, the box's outline), as drawHoverReadout and
    // drawPianoHighlight lay them out.
    juce::RectangleList<int> area;
    // A hidden overlay covers nothing, which leaves repaintHoverOverlay with the old area to
    // erase.
    if (! tooltipVisible)
        return area;

    const float plotY = plotArea.getY();
    const float plotH = plotArea.getHeight();
    const float paneH = splitView ? plotH * 0.5f : plotH;
    auto levelToY = [&] (float level, float paneTop)
    { return spectrum::levelToPaneY (level, range.minDb, range.maxDb, paneTop, paneH); };
    auto add = [&] (juce::Rectangle<float> r, int margin)
    { area.add (r.getSmallestIntegerContainer().expanded (margin)); };

    add ({ (float) (int) hoverPosition.x, plotY, 1.0f, plotH }, 0);
    if (splitView)
    {
        add ({ plotArea.getX(), (float) (int) levelToY (hoverDb, plotY), plotArea.getWidth(), 1.0f }, 0);
        add ({ plotArea.getX(), (float) (int) levelToY (hoverDb, plotY + paneH), plotArea.getWidth(), 1.0f }, 0);
    }
    else
    {
        add ({ plotArea.getX(), (float) (int) hoverPosition.y, plotArea.getWidth(), 1.0f }, 0);
    }

    // Shapes are added under the same conditions as in drawHoverReadout; one drawn there but not
    // added here could leave traces behind when the pointer moves.
    if (showTooltip)
    {
        const int bin = hoverBin();
        auto marker = [&] (const std::vector<float>& dB, float paneTop)
        {
            if (bin < (int) dB.size())
                add ({ hoverPosition.x - kMarkerRadius, levelToY (dB[(size_t) bin], paneTop) - kMarkerRadius,
                       2.0f * kMarkerRadius, 2.0f * kMarkerRadius },
                     1);
        };
        if (primaryVisible)
            marker (analysisDb[0], plotY);
        if (secondaryVisible)
            marker (analysisDb[1], splitView ? plotY + paneH : plotY);
        add (hoverReadoutBox(), 2);
    }

    // The whole strip is added rather than the single key, so the highlight needs no second layout
    // here.
    if (pianoKeyboardEnabled)
        add (pianoStripBounds(), 1);

    area.clipTo (getLocalBounds());
    return area;
}

void SpectrumAnalyzer::repaintHoverOverlay()
{
    auto area = hoverOverlayArea();
    // The area painted last is joined to the new one, since otherwise the old crosshair would stay
    // on screen. Passing the rectangles one by one avoids asking for their large common bounding
    // box.
    area.add (hoverPaintedArea);
    for (const auto& r : area)
        repaint (r);
}

//==============================================================================
void SpectrumAnalyzer::drawFrequencyAudition (juce::Graphics& g)
{
    if (! audition.active || audition.responseCurve.isEmpty())
        return;

    // The response curve is kept relative to the plot's corner, so fill and stroke need the same
    // shift to land on the plot.
    const auto toPlot = juce::AffineTransform::translation (plotArea.getX(), plotArea.getY());
    const auto c = audition.colour;
    g.setColour (c.withAlpha (kBellFillAlpha));
    g.fillPath (audition.responseCurve, toPlot);
    g.setColour (c.withAlpha (kBellStrokeAlpha));
    g.strokePath (audition.responseCurve,
                  juce::PathStrokeType (kBellStroke, juce::PathStrokeType::mitered, juce::PathStrokeType::butt),
                  toPlot);

    const float x0 = plotArea.getX() + range.frequencyToX (audition.frequencyHz, plotArea.getWidth());
    const float y0 = spectrum::levelToPaneY (0.0f, range.minDb, range.maxDb, plotArea.getY(), plotArea.getHeight());

    // The label is centred on the auditioned frequency: a width of 60 at x = 300 spans 270 to 330,
    // and a 0 dB level at y = 100 puts the box from 78 to 94.
    const juce::Rectangle<float> labelBox (x0 - (float) audition.labelWidth * 0.5f, y0 - kAuditionLabelLift,
                                           (float) audition.labelWidth, kAuditionLabelHeight);
    // The background colour at about 75 % opacity dims the curves behind the label so that its
    // text stays legible.
    g.setColour (backgroundColour.withAlpha (kAuditionLabelAlpha));
    g.fillRoundedRectangle (labelBox, kAuditionLabelCorner);

    g.setColour (c);
    g.setFont (FrequencyAudition::drawingLabelFont());
    g.drawText (audition.label,
                juce::Rectangle<int> ((int) labelBox.getX(), (int) labelBox.getY(), audition.labelWidth,
                                      (int) kAuditionLabelHeight),
                juce::Justification::centred, true);
}

} // namespace orvanta
