// The static layer of the spectrum view: layout of the plot, frequency and
// level grids with their labels, and the frame. Rendered once into gridImage at
// the component's physical resolution and only blitted by each paint.

#include "visualizers/SpectrumAnalyzer.h"

#include "ui/MonoTypefaces.h"
#include "ui/PixelAlignedCachedImage.h"
#include "ui/ThemePalette.h"
#include "visualizers/FrequencyAxis.h"
#include "visualizers/SpectrumDrawing.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

namespace orvanta
{

namespace
{
constexpr float kGridFontHeight = 12.0f;
constexpr float kMinorFrequencyAlpha = 0.72f;
constexpr float kMinorLevelAlpha = 0.45f;

// Frequency labels: 6 pixels under the plot (or the piano strip), 30 x 16, centred on the line.
constexpr int kFrequencyLabelGap = 6;
constexpr int kFrequencyLabelWidth = 30;
constexpr int kFrequencyLabelHeight = 16;
// Level labels: right-aligned in the column x 6 to 32, 14 high, centred on the line.
constexpr int kLevelLabelX = 6;
constexpr int kLevelLabelWidth = 26;
constexpr int kLevelLabelHeight = 14;

// Minor level lines: -125 dB to +5 dB in steps of 10.
constexpr int kMinorLevelFirst = -125;
constexpr int kMinorLevelLast = 5;
constexpr int kMinorLevelStep = 10;

constexpr std::array<float, 19> kLevels { -130.0f, -120.0f, -110.0f, -100.0f, -90.0f, -80.0f, -70.0f,
                                          -60.0f,  -50.0f,  -40.0f,  -30.0f,  -20.0f, -10.0f, -6.0f,
                                          -3.0f,   0.0f,    3.0f,    6.0f,    10.0f };

const juce::StringArray& levelLabels()
{
    static const juce::StringArray labels { "-130", "-120", "-110", "-100", "-90", "-80", "-70",
                                            "-60",  "-50",  "-40",  "-30",  "-20", "-10", "-6",
                                            "-3",   "0",    "+3",   "+6",   "+10" };
    return labels;
}

/** A 1-pixel vertical line at x truncated toward zero. */
void verticalLine (juce::Graphics& g, float x, float top, float height)
{
    g.fillRect (juce::Rectangle<float> ((float) (int) x, top, 1.0f, height));
}
} // namespace

void SpectrumAnalyzer::rebuildGridImage()
{
    const int width = getWidth();
    const int height = getHeight();
    if (width < 1 || height < 1)
        return;

    const float p = pianoKeyboardEnabled ? spectrum::kPianoStripHeight : 0.0f;
    plotArea = { spectrum::kPlotLeft, spectrum::kPlotTop,
                 std::max (0.0f, (float) width - spectrum::kPlotLeft - spectrum::kPlotRightMargin),
                 std::max (0.0f, (float) height - p - spectrum::kPlotBottomMargin) };

    float scale = physicalPixelScale (*this);
    if (! (std::isfinite (scale) && scale > 0.0f))
        scale = 1.0f;
    gridPixelScale = scale;
    gridPixelOffset = getFractionalPixelOffset (*this);

    const int imageWidth = std::max (1, (int) std::ceil ((float) width * scale + gridPixelOffset.x));
    const int imageHeight = std::max (1, (int) std::ceil ((float) height * scale + gridPixelOffset.y));
    // Opaque, with the view's background: each paint copies it instead of
    // filling the background and blending a transparent grid over it.
    gridImage = juce::Image (juce::Image::RGB, imageWidth, imageHeight, false, juce::NativeImageType());

    {
        juce::Graphics g (gridImage);
        g.fillAll (backgroundColour);
        g.addTransform (physicalImageTransform (gridPixelScale, gridPixelOffset));

        if (bandHintsEnabled)
            drawBandStrip (g);

        const float plotX = plotArea.getX();
        const float plotY = plotArea.getY();
        const float plotW = plotArea.getWidth();
        const float plotH = plotArea.getHeight();
        const bool linear = range.isLinear();

        // Minor frequency lines.
        const float fMax = frequencyaxis::minorGridTop (range.maxFreq);

        g.setColour (spectrum::withScaledAlpha (gridColour, kMinorFrequencyAlpha));
        if (plotH > 0.0f)
            frequencyaxis::forEachMinorFrequency (linear, fMax,
                                   [&] (float f)
                                   {
                                       if (f >= range.minFreq && f <= range.maxFreq)
                                           verticalLine (g, plotX + range.frequencyToX (f, plotW), plotY, plotH);
                                   });

        // Major frequency lines and their labels.
        g.setFont (monoFontLight (kGridFontHeight));
        const auto* frequencies =
            linear ? frequencyaxis::kLinearFrequencies.data() : frequencyaxis::kLogFrequencies.data();
        const int numFrequencies =
            linear ? (int) frequencyaxis::kLinearFrequencies.size() : (int) frequencyaxis::kLogFrequencies.size();
        const auto& labels = linear ? frequencyaxis::linearLabels() : frequencyaxis::logLabels();
        const int labelTop = (int) plotArea.getBottom() + (int) p + kFrequencyLabelGap;

        for (int i = 0; i < numFrequencies; ++i)
        {
            const float f = frequencies[i];
            if (f < range.minFreq || f > range.maxFreq)
                continue;

            const float x = plotX + range.frequencyToX (f, plotW);
            g.setColour (gridColour);
            if (plotH > 0.0f)
                verticalLine (g, x, plotY, plotH);

            g.setColour (ThemePalette::scaleMarker);
            g.drawText (labels[i],
                        juce::Rectangle<int> ((int) x - kFrequencyLabelWidth / 2, labelTop, kFrequencyLabelWidth,
                                              kFrequencyLabelHeight),
                        juce::Justification::centredTop, true);
        }

        // Level grid: one pane, or two with a separator. The panes' labels
        // stay on their own side of the separator: the upper pane's floor and
        // the lower pane's top level stand at the same height.
        constexpr int anyRow = std::numeric_limits<int>::max() / 2;
        if (! splitView)
        {
            drawLevelGrid (g, plotY, plotH, { -anyRow, anyRow });
        }
        else
        {
            const float half = plotH * 0.5f;
            const int separator = (int) (plotY + half);
            drawLevelGrid (g, plotY, half, { -anyRow, separator });
            drawLevelGrid (g, plotY + half, half, { separator + 1, anyRow });
            g.setColour (gridColour);
            if (plotW > 0.0f)
                g.fillRect (juce::Rectangle<float> (plotX, (float) (int) (plotY + half), plotW, 1.0f));
        }

        if (p > 0.0f)
            drawPianoStrip (g, { plotX, plotArea.getBottom(), plotW, spectrum::kPianoStripHeight });

        // The frame's 1-pixel outline is centred half a pixel outside the plot, so
        // it covers the pixel rows and columns just around it.
        g.setColour (ThemePalette::gridStrong);
        const juce::Rectangle<float> frame (plotX - 0.5f, plotY - 0.5f, std::max (0.0f, plotW + 1.0f),
                                            std::max (0.0f, plotH + 1.0f));
        g.drawRect (frame.expanded (0.5f), 1.0f);
    }

    ++gridRenders;
    curveImageDirty = true;
    computeBinPositions();
}

void SpectrumAnalyzer::drawLevelGrid (juce::Graphics& g, float paneY, float paneHeight, juce::Range<int> labelRows)
{
    const float plotX = plotArea.getX();
    const float plotW = plotArea.getWidth();
    const auto yOf = [&] (float level)
    { return spectrum::levelToPaneY (level, range.minDb, range.maxDb, paneY, paneHeight); };

    g.setColour (spectrum::withScaledAlpha (gridColour, kMinorLevelAlpha));
    for (int level = kMinorLevelFirst; level <= kMinorLevelLast; level += kMinorLevelStep)
        if ((float) level >= range.minDb && (float) level <= range.maxDb && plotW > 0.0f)
            g.fillRect (juce::Rectangle<float> (plotX, (float) (int) yOf ((float) level), plotW, 1.0f));

    g.setColour (gridColour);
    for (const float level : kLevels)
        if (level >= range.minDb && level <= range.maxDb && plotW > 0.0f)
            g.fillRect (juce::Rectangle<float> (plotX, (float) (int) yOf (level), plotW, 1.0f));

    // A short pane (split view, a small window) puts the 3 dB steps closer than
    // a line of text: a label whose text would print over one already placed is
    // left out, and the round tens are placed first so they are the ones kept.
    const auto& labels = levelLabels();
    const int minSpacing = (int) std::ceil (g.getCurrentFont().getHeight());
    std::array<int, kLevels.size()> placed {};
    size_t numPlaced = 0;
    g.setColour (ThemePalette::scaleMarker);
    for (const bool roundTens : { true, false })
        for (size_t i = 0; i < kLevels.size(); ++i)
        {
            const float level = kLevels[i];
            if (level < range.minDb || level > range.maxDb || (std::fmod (level, 10.0f) == 0.0f) != roundTens)
                continue;

            juce::Rectangle<int> box (kLevelLabelX, (int) yOf (level) - kLevelLabelHeight / 2, kLevelLabelWidth,
                                      kLevelLabelHeight);
            const int lowestTop = std::max (labelRows.getStart(), labelRows.getEnd() - box.getHeight());
            box.setY (juce::jlimit (labelRows.getStart(), lowestTop, box.getY()));
            const int centre = box.getCentreY();
            if (std::any_of (placed.begin(), placed.begin() + (std::ptrdiff_t) numPlaced,
                             [&] (int other) { return std::abs (other - centre) < minSpacing; }))
                continue;

            placed[numPlaced++] = centre;
            g.drawText (labels[(int) i], box, juce::Justification::centredRight, true);
        }
}

} // namespace orvanta
