// The waterfall's panes and painting: the ring of rows in each pane image, the
// stored levels that let a new colour map recolour the history, the layout of
// the panes, and the frequency grid drawn over them.

#include "views/WaterfallView.h"

#include "ui/MonoTypefaces.h"
#include "ui/ThemePalette.h"
#include "visualizers/FrequencyAxis.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace orvanta
{

namespace
{
constexpr float kLabelFontHeight = 12.0f;
constexpr float kMinorLineAlpha = 0.72f;
// Frequency labels: 2 pixels under the plot, 36 x 14, centred on their line.
constexpr int kLabelGap = 2;
constexpr int kLabelWidth = 36;
constexpr int kLabelHeight = 14;
// "REF" in the comparison pane's top-left corner.
constexpr int kRefLabelInset = 4;
constexpr int kRefLabelTop = 2;
constexpr int kRefLabelWidth = 40;
constexpr int kRefLabelHeight = 14;

/** Writes one image line through a function giving each column's pixel. */
template <typename PixelOf>
void writeImageLine (juce::Image& image, int y, PixelOf&& pixelOf)
{
    const int width = image.getWidth();
    juce::Image::BitmapData data (image, 0, y, width, 1, juce::Image::BitmapData::writeOnly);
    if (data.pixelFormat == juce::Image::RGB)
    {
        for (int x = 0; x < width; ++x)
            reinterpret_cast<juce::PixelRGB*> (data.getPixelPointer (x, 0))->set (pixelOf (x));
    }
    else
    {
        for (int x = 0; x < width; ++x)
            data.setPixelColour (x, 0, juce::Colour (pixelOf (x)));
    }
}

juce::Colour withScaledAlpha (juce::Colour c, float factor) noexcept
{
    return c.withAlpha ((juce::uint8) juce::jlimit (0, 255, juce::roundToInt ((float) c.getAlpha() * factor)));
}
} // namespace

int WaterfallView::colourIndex (float level) noexcept
{
    if (! (level > 0.0f))
        return 0;
    return juce::jlimit (0, 255, (int) (std::min (level, 1.0f) * 255.0f + 0.5f));
}

//==============================================================================
void WaterfallView::updateLayout()
{
    const int w = getWidth();
    const int h = getHeight();
    plotBounds = { kPlotLeft, kPlotTop, std::max (0, w - kPlotWidthMargin), std::max (0, h - kPlotHeightMargin) };
    const int plotW = plotBounds.getWidth();
    const int plotH = plotBounds.getHeight();

    if (! splitView)
    {
        resizePane (mainPane, plotBounds);
        resizePane (ghostPane, {});
        return;
    }

    // The input on top, the gap, the comparison signal below; an odd pixel
    // goes to the input.
    const int ghostHeight = std::min (plotH, std::max (0, (plotH - kSplitGap) / 2));
    const int rest = plotH - ghostHeight;
    resizePane (mainPane, { kPlotLeft, kPlotTop, plotW, rest - std::min (rest, kSplitGap) });
    resizePane (ghostPane, { kPlotLeft, kPlotTop + rest, plotW, ghostHeight });
}

void WaterfallView::resizePane (WaterfallPane& pane, juce::Rectangle<int> bounds)
{
    pane.bounds = bounds;
    const int w = bounds.getWidth();
    const int h = bounds.getHeight();
    if (pane.image.isValid() ? (pane.image.getWidth() == w && pane.image.getHeight() == h) : (w < 1 || h < 1))
        return;

    if (w < 1 || h < 1)
    {
        pane.image = {};
        pane.unrolled = {};
        pane.values.clear();
    }
    else
    {
        pane.image = juce::Image (juce::Image::RGB, w, h, false);
        pane.image.clear (pane.image.getBounds(), backgroundColour);
        pane.values.assign ((size_t) w * (size_t) h, WaterfallPane::kEmpty);
    }
    pane.writeRow = 0;
    pane.uniformRows = 0;
}

bool WaterfallView::pushRow (WaterfallPane& pane, const std::vector<float>& levels)
{
    if (! pane.image.isValid())
        return false;
    const int width = pane.image.getWidth();
    const int height = pane.image.getHeight();
    if (width <= 0 || height <= 0 || (int) levels.size() != width)
        return false;

    const int previousRow = pane.writeRow;
    pane.writeRow = (pane.writeRow - 1 + height) % height;

    const float span = range.maxDb - range.minDb;
    const bool storeValues = pane.values.size() == (size_t) width * (size_t) height;
    float* stored = storeValues ? pane.values.data() + (size_t) pane.writeRow * (size_t) width : nullptr;

    writeImageLine (pane.image, pane.writeRow,
                    [&] (int x)
                    {
                        float v = span > 0.0f ? (levels[(size_t) x] - range.minDb) / span * brightness : 0.0f;
                        // A level that is no number (an overflowing frame, a
                        // brightness written as NaN) shows as the floor.
                        v = std::isnan (v) ? 0.0f : juce::jlimit (0.0f, 1.0f, v);
                        if (stored != nullptr)
                            stored[x] = v;
                        return colourPixels[(size_t) colourIndex (v)];
                    });
    if (stored == nullptr)
        return true;

    // A silence writes the floor row after row: once the whole pane holds one
    // row, the same row again leaves every pixel as it was.
    const float* previous = pane.values.data() + (size_t) previousRow * (size_t) width;
    const bool sameAsNewest = pane.uniformRows > 0 && std::memcmp (stored, previous, sizeof (float) * (size_t) width) == 0;
    const bool pictureKept = sameAsNewest && pane.uniformRows >= height;
    pane.uniformRows = sameAsNewest ? std::min (pane.uniformRows + 1, height) : 1;
    return ! pictureKept;
}

void WaterfallView::recolourPane (WaterfallPane& pane)
{
    if (! pane.image.isValid())
        return;
    const int width = pane.image.getWidth();
    const int height = pane.image.getHeight();
    if (width <= 0 || height <= 0 || pane.values.size() != (size_t) width * (size_t) height)
        return;

    const auto background = backgroundColour.getPixelARGB();
    for (int y = 0; y < height; ++y)
    {
        const float* stored = pane.values.data() + (size_t) y * (size_t) width;
        writeImageLine (pane.image, y,
                        [&] (int x)
                        {
                            const float v = stored[x];
                            return v >= 0.0f ? colourPixels[(size_t) colourIndex (v)] : background;
                        });
    }
}

void WaterfallView::clearPane (WaterfallPane& pane)
{
    if (pane.image.isValid())
        pane.image.clear (pane.image.getBounds(), backgroundColour);
    std::fill (pane.values.begin(), pane.values.end(), WaterfallPane::kEmpty);
    pane.writeRow = 0;
    pane.uniformRows = 0;
}

void WaterfallView::clearHistory()
{
    clearPane (mainPane);
    clearPane (ghostPane);
    // Rows owed from before belong to the history just emptied.
    carriedHops = 0;
    repaint();
}

//==============================================================================
WaterfallView::PanePieces WaterfallView::paneImagePieces (const WaterfallPane& pane, bool inOnePiece)
{
    PanePieces pieces;
    if (! pane.image.isValid() || pane.bounds.getWidth() <= 0 || pane.bounds.getHeight() <= 0)
        return pieces;

    const int iw = pane.image.getWidth();
    const int ih = pane.image.getHeight();
    const int r = juce::jlimit (0, ih - 1, pane.writeRow);
    const int x = pane.bounds.getX();
    const int y = pane.bounds.getY();
    if (inOnePiece)
    {
        pieces.add ({ { x, y, iw, ih }, { 0, 0, iw, ih } });
        return pieces;
    }
    // Newest row (image line r) at the top, then the older ones, then the
    // oldest lines that wrapped round to the image's start.
    pieces.add ({ { x, y, iw, ih - r }, { 0, r, iw, ih - r } });
    if (r > 0)
        pieces.add ({ { x, y + ih - r, iw, r }, { 0, 0, iw, r } });
    return pieces;
}

bool WaterfallView::scalesByAFraction (juce::Graphics& g)
{
    const float scale = g.getInternalContext().getPhysicalPixelScaleFactor();
    return std::abs (scale - std::round (scale)) > 1.0e-3f;
}

const juce::Image& WaterfallView::unrollPane (WaterfallPane& pane)
{
    const int iw = pane.image.getWidth();
    const int ih = pane.image.getHeight();
    if (pane.unrolled.getWidth() != iw || pane.unrolled.getHeight() != ih)
        pane.unrolled = juce::Image (pane.image.getFormat(), iw, ih, false);

    const juce::Image::BitmapData ring (pane.image, juce::Image::BitmapData::readOnly);
    const juce::Image::BitmapData inOrder (pane.unrolled, juce::Image::BitmapData::writeOnly);
    const auto lineBytes = (size_t) iw * (size_t) ring.pixelStride;
    for (int y = 0; y < ih; ++y)
        std::memcpy (inOrder.getLinePointer (y), ring.getLinePointer ((pane.writeRow + y) % ih), lineBytes);
    return pane.unrolled;
}

void WaterfallView::drawPane (juce::Graphics& g, WaterfallPane& pane)
{
    // On a display that scales by a fraction the ring's two pieces would meet
    // inside a device pixel that each covers only in part: the background
    // would show through there as a faint line moving down with every row.
    // There the rows are copied in order (one pane's pixels, far less than the
    // scaled draw costs) and drawn in one piece.
    const bool inOnePiece = scalesByAFraction (g);
    const auto& image = inOnePiece && pane.image.isValid() ? unrollPane (pane) : pane.image;

    // Images are drawn at the current colour's opacity: the rows are opaque.
    // On a scaled display each row pixel covers whole device pixels: nearest
    // neighbour is exact there and costs a fraction of filtered resampling.
    g.setOpacity (1.0f);
    g.setImageResamplingQuality (juce::Graphics::lowResamplingQuality);
    for (const auto& piece : paneImagePieces (pane, inOnePiece))
        g.drawImage (image, piece.destination.getX(), piece.destination.getY(), piece.destination.getWidth(),
                     piece.destination.getHeight(), piece.source.getX(), piece.source.getY(),
                     piece.source.getWidth(), piece.source.getHeight());
}

void WaterfallView::paintContent (juce::Graphics& g)
{
    {
        // The rows are opaque and cover their panes: the background is needed
        // only around them. JUCE leaves out only the device pixels a piece
        // covers whole, so on a scaled display a pane's edge that falls
        // across a pixel still gets the background under it.
        const bool inOnePiece = scalesByAFraction (g);
        juce::Graphics::ScopedSaveState saved (g);
        for (const auto* pane : { &mainPane, &ghostPane })
            if (pane == &mainPane || splitView)
                for (const auto& piece : paneImagePieces (*pane, inOnePiece))
                    g.excludeClipRegion (piece.destination);
        g.fillAll (backgroundColour);
    }
    drawPane (g, mainPane);

    if (splitView && ghostPane.image.isValid())
    {
        drawPane (g, ghostPane);
        g.setColour (ThemePalette::referenceMid);
        g.setFont (monoFont (kLabelFontHeight * ThemePalette::textScale));
        g.drawText ("REF",
                    juce::Rectangle<int> (ghostPane.bounds.getX() + kRefLabelInset,
                                          ghostPane.bounds.getY() + kRefLabelTop, kRefLabelWidth, kRefLabelHeight),
                    juce::Justification::centredLeft, false);
    }

    drawFrequencyGrid (g);
}

void WaterfallView::drawFrequencyGrid (juce::Graphics& g) const
{
    const int plotW = plotBounds.getWidth();
    const int plotH = plotBounds.getHeight();
    if (plotW <= 0 || plotH <= 0)
        return;

    const float x0 = (float) plotBounds.getX();
    const float y0 = (float) plotBounds.getY();
    const auto xOf = [&] (float f) { return range.frequencyToX (f, (float) plotW) + x0; };
    const auto inRange = [&] (float f) { return f >= range.minFreq && f <= range.maxFreq; };
    const auto line = [&] (float f)
    { g.fillRect (juce::Rectangle<int> ((int) std::lroundf (xOf (f)), (int) y0, 1, plotH)); };

    g.setColour (withScaledAlpha (gridColour, kMinorLineAlpha));
    frequencyaxis::forEachMinorFrequency (false, frequencyaxis::minorGridTop (range.maxFreq),
                                          [&] (float f)
                                          {
                                              if (inRange (f))
                                                  line (f);
                                          });

    g.setFont (monoFont (kLabelFontHeight * ThemePalette::textScale));
    const auto& labels = frequencyaxis::logLabels();
    const int labelTop = (int) (y0 + (float) plotH + (float) kLabelGap);
    for (size_t i = 0; i < frequencyaxis::kLogFrequencies.size(); ++i)
    {
        const float f = frequencyaxis::kLogFrequencies[i];
        if (! inRange (f))
            continue;

        g.setColour (gridColour);
        line (f);
        g.setColour (textColour);
        g.drawText (labels[(int) i],
                    juce::Rectangle<int> ((int) xOf (f) - kLabelWidth / 2, labelTop, kLabelWidth, kLabelHeight),
                    juce::Justification::centred, false);
    }
}

} // namespace orvanta
