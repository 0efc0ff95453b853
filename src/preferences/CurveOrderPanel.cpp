/*
 * Lists the spectrum's trace layers as draggable rows and writes the new order back. Rows are read
 * when the panel becomes visible; a press picks a row, a drag swaps entries in the local list
 * only, and the release builds a complete order for the spectrum and the oscilloscope. Rows run
 * from top to bottom while the draw order runs from first to last drawn, so the list is reversed
 * on the way in and again on the way out.
 */
#include "preferences/CurveOrderPanel.h"

#include "services/SettingsStore.h"
#include "ui/MonoTypefaces.h"
#include "ui/ThemePalette.h"
#include "views/OscilloscopeView.h"
#include "visualizers/SpectrumAnalyzer.h"

#include <algorithm>
#include <cstdlib>

namespace orvanta
{

namespace
{
constexpr float kCorner = 4.0f;
constexpr float kFontHeight = 12.0f;
constexpr juce::uint8 kHoverAlpha = 0x26;
constexpr juce::uint8 kDragAlpha = 0x4c;
constexpr juce::uint8 kOutlineAlpha = 0x4c;
constexpr juce::uint8 kGripAlpha = 0x80;
constexpr int kTextIndent = 16;
constexpr float kGripDot = 2.0f;
} // namespace

CurveOrderPanel::CurveOrderPanel (SpectrumAnalyzer* analyser, OscilloscopeView* oscilloscope)
    : spectrum (analyser), scope (oscilloscope)
{
    jassert (spectrum != nullptr);
    setOpaque (false);
}

juce::String CurveOrderPanel::layerName (int layer)
{
    switch (layer)
    {
        case CurveDrawOrder::kGhost: return "Ghost";
        case CurveDrawOrder::kPrimary: return "Primary";
        case CurveDrawOrder::kSecondary: return "Secondary";
        case CurveDrawOrder::kPeakHold: return "Peak Hold";
        case CurveDrawOrder::kGuideLines: return "Reference Lines";
        default: return "Unknown";
    }
}

bool CurveOrderPanel::isTraceLayer (int layer) noexcept
{
    return layer == CurveDrawOrder::kGhost || layer == CurveDrawOrder::kPrimary
           || layer == CurveDrawOrder::kSecondary;
}

// Clearing the drag index also ends a drag in progress: later drag and release events then change
// nothing. An order of ghost, secondary, primary, peak hold gives the rows primary, secondary,
// ghost.
void CurveOrderPanel::refreshRows()
{
    rows.clear();
    for (int layer : spectrum->getCurveDrawOrder().order)
        if (isTraceLayer (layer))
            rows.push_back (layer);
    // The layer drawn last lies on top, so it is the top row.
    std::reverse (rows.begin(), rows.end());
    dragIndex = hoverIndex = -1;
    repaint();
}

void CurveOrderPanel::applyToScope (const std::vector<int>& order)
{
    if (scope == nullptr)
        return;

    // Callers may pass a complete order, since layers other than traces are dropped here.
    std::vector<int> traces;
    for (int layer : order)
        if (isTraceLayer (layer))
            traces.push_back (layer);
    scope->drawOrder = std::move (traces);
    scope->tracesDirty = true;
    scope->repaint();
}

int CurveOrderPanel::rowAt (int y) const noexcept
{
    // A stored order may hold no trace layer at all (five times peak hold,
    // say): then there is no row to pick.
    if (rows.empty())
        return -1;
    // The gap below a row counts as part of it, and positions outside the list pick the nearest
    // end. With margin 8 and pitch 36, y = 43 gives row 0, y = 44 gives row 1, and y = 500 gives
    // the last row.
    return juce::jlimit (0, (int) rows.size() - 1, (y - kMargin) / kRowPitch);
}

juce::Rectangle<int> CurveOrderPanel::getRowBounds (int row) const noexcept
{
    return { kMargin, kMargin + kRowPitch * row, getWidth() - 2 * kMargin, kRowHeight };
}

void CurveOrderPanel::visibilityChanged()
{
    if (isVisible())
        refreshRows();
}

void CurveOrderPanel::mouseDown (const juce::MouseEvent& e)
{
    dragIndex = rowAt (e.y);
    anchorY = e.y;
    repaint();
}

void CurveOrderPanel::mouseDrag (const juce::MouseEvent& e)
{
    if (dragIndex < 0 || dragIndex >= (int) rows.size())
        return;

    const int idx = rowAt (e.y);
    hoverIndex = idx;
    // Being over another row is not enough, or the rows would flicker at a boundary. After a press
    // at y = 40, row 1 starts at 44, but the swap waits until 59. The anchor then moves there, so
    // swapping back takes the same distance again.
    if (std::abs (e.y - anchorY) > kSwapDistance && idx != dragIndex)
    {
        // A swap, not a move: jumping over a row exchanges the two end rows.
        std::swap (rows[(size_t) idx], rows[(size_t) dragIndex]);
        dragIndex = idx;
        anchorY = e.y;
    }
    repaint();
}

void CurveOrderPanel::mouseUp (const juce::MouseEvent&)
{
    if (dragIndex >= 0)
    {
        // A click without a drag gets here too and writes the order as it stands.
        auto& drawOrder = spectrum->getCurveDrawOrder();
        // Rows primary, secondary, ghost become ghost, secondary, primary, followed by the other
        // layers in the order they had. The list is complete before setOrder runs, because
        // drawOrder refers to the object being changed.
        std::vector<int> newOrder (rows.rbegin(), rows.rend());
        for (int layer : drawOrder.order)
            if (! isTraceLayer (layer))
                newOrder.push_back (layer);

        // An order whose length changed since the rows were read (a reset in
        // between) is not written; the scope still takes its trace layers.
        const SettingsStore::ScopedWriter writer (this);
        drawOrder.setOrder (newOrder);
        applyToScope (newOrder);
    }
    dragIndex = hoverIndex = -1;
    repaint();
}

void CurveOrderPanel::paint (juce::Graphics& g)
{
    g.fillAll (ThemePalette::surface);
    g.setFont (monoFont (kFontHeight * ThemePalette::textScale).boldened());

    for (int i = 0; i < (int) rows.size(); ++i)
    {
        const auto r = getRowBounds (i).toFloat();
        // Until a swap happens, the row under the pointer and the dragged row can differ, so each
        // has its own fill. On the same row the two translucent fills add up.
        if (i == hoverIndex)
        {
            g.setColour (ThemePalette::accent.withAlpha (kHoverAlpha));
            g.fillRoundedRectangle (r, kCorner);
        }
        if (i == dragIndex)
        {
            g.setColour (ThemePalette::accent.withAlpha (kDragAlpha));
            g.fillRoundedRectangle (r, kCorner);
        }
        g.setColour (ThemePalette::textDim.withAlpha (kOutlineAlpha));
        g.drawRoundedRectangle (r, kCorner, 1.0f);

        const int top = kMargin + kRowPitch * i;
        g.setColour (ThemePalette::textDim);
        g.drawText (layerName (rows[(size_t) i]),
                    juce::Rectangle<int> (kTextIndent, top, juce::jmax (getWidth() - 2 * kTextIndent, 0), kRowHeight),
                    juce::Justification::centredLeft, false);

        g.setColour (ThemePalette::textDim.withAlpha (kGripAlpha));
        // The dot offsets count from the pitch grid and already include the top margin: row 0 has
        // dots at y = 16, 20 and 24, row 1 at 52, 56 and 60.
        for (int column : { 28, 24 })
            for (int dot : { 16, 20, 24 })
                g.fillEllipse ((float) (getWidth() - column), (float) (kRowPitch * i + dot), kGripDot, kGripDot);
    }
}

} // namespace orvanta
