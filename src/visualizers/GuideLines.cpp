// Guide lines: lines of constant slope in dB per octave, drawn as a layer of
// the curve image in every pane, with their labels listed in the plot's corner.

#include "visualizers/SpectrumAnalyzer.h"

#include "ui/MonoTypefaces.h"
#include "ui/ThemePalette.h"
#include "visualizers/SpectrumDrawing.h"

#include <algorithm>
#include <cmath>

namespace orvanta
{

namespace
{
constexpr int kNumSegments = 256;
// At this frequency the log2 term is zero, so a line has its anchorDb level here whatever its
// slope.
constexpr float kAnchorHz = 1000.0f;
constexpr juce::uint8 kLineAlpha = 0xD9;
constexpr juce::uint8 kLabelAlpha = 0xE6;
constexpr float kLabelFontHeight = 14.0f;
/** Labels take the lines' heights this far into the plot. */
constexpr float kLabelProbe = 0.03f;
constexpr int kLabelInset = 4;
// One pixel more than the label height, which leaves a gap between rows.
constexpr int kLabelRow = 17;
constexpr int kLabelWidth = 44;
constexpr int kLabelHeight = 16;
} // namespace

// Samples each enabled line at 257 evenly spaced positions across the plot, turns each frequency
// into a level and then a height, and joins the points that fall inside the pane.
void SpectrumAnalyzer::drawReferenceLines (juce::Graphics& g, float paneY, float paneHeight)
{
    const float w = plotArea.getWidth();
    // One pixel of tolerance on both sides keeps a line that runs along the pane's edge from being
    // cut by rounding.
    const float top = paneY - 1.0f;
    const float bottom = paneY + paneHeight + 1.0f;

    for (int i = 0; i < referenceLineCount; ++i)
    {
        const auto& line = referenceLines[(size_t) i];
        if (! line.enabled)
            continue;

        // The view's own slope is added, so the line tilts along with it: 3 for the view and -6
        // for the line give -3 dB per octave. With an anchor of -20 dB that means -23 dB at 2 kHz
        // and -17 dB at 500 Hz.
        const float slope = slopeDbPerOctave + line.slopeDbPerOct;
        juce::Path path;
        bool inside = false;
        int segments = 0;
        for (int j = 0; j <= kNumSegments; ++j)
        {
            const float f = w > 0.0f ? range.xToFrequency (w * (float) j / (float) kNumSegments, w) : range.minFreq;
            const float level = line.anchorDb + slope * std::log2 (f / kAnchorHz);
            const float y = spectrum::levelToPaneY (level, range.minDb, range.maxDb, paneY, paneHeight);

            // A point outside the pane breaks the line: it resumes as a new piece.
            if (! (y >= top && y <= bottom))
            {
                inside = false;
                continue;
            }

            const float x = plotArea.getX() + range.frequencyToX (f, w);
            if (! inside)
            {
                path.startNewSubPath (x, y);
                inside = true;
            }
            else
            {
                path.lineTo (x, y);
                ++segments;
            }
        }

        // A lone point opens a sub-path but has no length, so a path made only of such points is
        // not stroked.
        if (segments == 0)
            continue;

        g.setColour (line.colour.withAlpha (kLineAlpha));
        strokeCurvePath (g, path, {});
    }
}

// Lists the labels of the enabled lines as rows in the top left corner. A line's height decides
// only its place in the list, not where its label is drawn.
void SpectrumAnalyzer::drawReferenceLineLabels (juce::Graphics& g, float paneHeight)
{
    struct Entry
    {
        float y;
        const ReferenceLine* line;
    };

    std::array<Entry, kMaxReferenceLines> entries {};
    int count = 0;
    const float w = plotArea.getWidth();
    // On a logarithmic 20 to 20000 Hz range this is about 24.6 Hz.
    const float f = w > 0.0f ? range.xToFrequency (kLabelProbe * w, w) : range.minFreq;

    for (int i = 0; i < referenceLineCount; ++i)
    {
        const auto& line = referenceLines[(size_t) i];
        if (! line.enabled || line.label.isEmpty())
            continue;

        const float level = line.anchorDb + (slopeDbPerOctave + line.slopeDbPerOct) * std::log2 (f / kAnchorHz);
        entries[(size_t) count++] = { spectrum::levelToPaneY (level, range.minDb, range.maxDb, plotArea.getY(),
                                                              paneHeight),
                                      &line };
    }

    if (count == 0)
        return;

    // The line highest at the left edge is listed first.
    std::sort (entries.begin(), entries.begin() + count, [] (const Entry& a, const Entry& b) { return a.y < b.y; });

    // The font is remade only when the text scale has changed, not on every draw.
    if (guideLabelFontScale != ThemePalette::textScale)
    {
        guideLabelFont = monoFont (kLabelFontHeight * ThemePalette::textScale);
        guideLabelFontScale = ThemePalette::textScale;
    }
    g.setFont (guideLabelFont);
    for (int k = 0; k < count; ++k)
    {
        const auto& line = *entries[(size_t) k].line;
        // Row 1 starts 4 + 17 = 21 pixels below the plot's top.
        const juce::Rectangle<int> box ((int) plotArea.getX() + kLabelInset,
                                        (int) plotArea.getY() + kLabelInset + kLabelRow * k, kLabelWidth,
                                        kLabelHeight);
        g.setColour (line.colour.withAlpha (kLabelAlpha));
        g.drawText (line.label, box, juce::Justification::centredLeft, false);
        noteCurveContent (box.toFloat());
    }
}

} // namespace orvanta
