#include "views/ScopeEnvelopePainter.h"

#include <algorithm>
#include <cmath>

namespace orvanta
{

namespace
{
// JUCE mitres a corner out to three stroke widths past the line's end before
// it cuts it off: no part of the outline lies further from a vertex.
constexpr int kOutlineReach = 4;
// A band this thin is not worth the extra passes over the path.
constexpr int kMinBandRows = 8;

// The upper edge left to right from the first top, and the lower edge right
// to left: the envelope's path runs this way round.
void addUpperEdge (juce::Path& path, const std::vector<ScopeEnvelopeColumn>& columns)
{
    path.startNewSubPath (columns.front().x, columns.front().top);
    for (size_t i = 1; i < columns.size(); ++i)
        path.lineTo (columns[i].x, columns[i].top);
}

void addLowerEdge (juce::Path& path, const std::vector<ScopeEnvelopeColumn>& columns)
{
    for (auto it = columns.rbegin(); it != columns.rend(); ++it)
        path.lineTo (it->x, it->bottom);
}

/** An envelope's path and its one-pixel outline. */
struct Shape
{
    /** The whole envelope. */
    Shape (juce::Graphics& g, const std::vector<ScopeEnvelopeColumn>& columns)
    {
        path.preallocateSpace ((int) columns.size() * 6 + 8);
        addUpperEdge (path, columns);
        addLowerEdge (path, columns);
        path.closeSubPath();
        stroke (g);
    }

    /** One of its edges closed by a line at `cut`: the upper edge (from a cut
        below it) or the lower one, in the whole path's direction. In the rows
        the cut line and its corners do not reach, the same edges cross every
        row, in the same directions, as the whole envelope's. */
    Shape (juce::Graphics& g, const std::vector<ScopeEnvelopeColumn>& columns, bool upper, float cut)
    {
        path.preallocateSpace ((int) columns.size() * 3 + 12);
        if (upper)
        {
            addUpperEdge (path, columns);
            path.lineTo (columns.back().x, cut);
            path.lineTo (columns.front().x, cut);
        }
        else
        {
            path.startNewSubPath (columns.front().x, cut);
            path.lineTo (columns.back().x, cut);
            addLowerEdge (path, columns);
        }
        path.closeSubPath();
        stroke (g);
    }

    void stroke (juce::Graphics& g)
    {
        juce::PathStrokeType (1.0f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt)
            .createStrokedPath (outline, path, {}, g.getInternalContext().getPhysicalPixelScaleFactor());
    }

    void draw (juce::Graphics& g, juce::Rectangle<int> area) const
    {
        if (area.isEmpty())
            return;
        juce::Graphics::ScopedSaveState saved (g);
        g.reduceClipRegion (area);
        g.fillPath (path);
        g.fillPath (outline);
    }

    juce::Path path;
    juce::Path outline;
};
} // namespace

void paintScopeEnvelope (juce::Graphics& g, const std::vector<ScopeEnvelopeColumn>& columns, juce::Colour colour)
{
    if (columns.empty())
        return;

    float highestTop = columns.front().top, lowestTop = highestTop;
    float highestBottom = columns.front().bottom, lowestBottom = highestBottom;
    for (const auto& column : columns)
    {
        highestTop = std::min (highestTop, column.top);
        lowestTop = std::max (lowestTop, column.top);
        highestBottom = std::min (highestBottom, column.bottom);
        lowestBottom = std::max (lowestBottom, column.bottom);
    }

    // JUCE builds a path's edge table over every row of the clip, and a tick
    // draws a few columns of an envelope that may stand the plot's whole
    // height. Each row is filled from the edges that cross it alone, so the
    // path is drawn clipped to the rows it reaches. Between the lowest top and
    // the highest bottom only the two end edges cross a row: away from them
    // the fill covers a pixel whole and the outline not at all, which a plain
    // rectangle draws the same. Above that band only the upper edge matters,
    // below it only the lower one.
    const auto clip = g.getClipBounds();
    const int firstRow = (int) std::floor (highestTop) - kOutlineReach;
    const int endRow = (int) std::ceil (lowestBottom) + kOutlineReach + 1;
    const auto reached = clip.getIntersection ({ clip.getX(), firstRow, clip.getWidth(), endRow - firstRow });
    if (reached.isEmpty())
        return;
    g.setColour (colour);

    const int bandTop = std::max (reached.getY(), (int) std::ceil (lowestTop) + kOutlineReach);
    const int bandBottom = std::min (reached.getBottom(), (int) std::floor (highestBottom) - kOutlineReach);
    // The left end must stand beyond the clip: a path cut by a clip's right
    // side comes out a shade off in the clip's last column, so the rows of the
    // band cannot be split left of the rectangle. The right end (the write
    // head's) may stand inside: its edges are drawn from a clip of their own,
    // and what lies left of a clip counts as it should.
    const bool leftEndOutside = columns.front().x + 0.5f <= (float) reached.getX();
    const int bandRight = std::min (reached.getRight(), (int) std::floor (columns.back().x - 0.5f));
    if (! leftEndOutside || bandBottom - bandTop < kMinBandRows || bandRight <= reached.getX())
    {
        Shape (g, columns).draw (g, reached);
        return;
    }

    // Each side from an edge table of its own rows, and a path of its own
    // edge: the cut lines stand further from the band than the outline
    // reaches.
    Shape (g, columns, true, (float) (bandTop + kOutlineReach + 1)).draw (g, reached.withBottom (bandTop));
    Shape (g, columns, false, (float) (bandBottom - kOutlineReach - 1)).draw (g, reached.withTop (bandBottom));
    const auto band = juce::Rectangle<int>::leftTopRightBottom (reached.getX(), bandTop, reached.getRight(), bandBottom);
    if (bandRight < reached.getRight())
        Shape (g, columns).draw (g, band.withLeft (bandRight));
    g.fillRect (band.withRight (bandRight));
}

} // namespace orvanta
