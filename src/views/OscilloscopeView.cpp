#include "views/OscilloscopeView.h"

#include "services/SettingsStore.h"
#include "ui/ThemePalette.h"
#include "visualizers/CurveDrawOrder.h"

#include <algorithm>
#include <cmath>

namespace orvanta
{

namespace
{
constexpr double kMinBpmChange = 0.01;
constexpr float kDefaultVerticalScale = 0.75f;
constexpr float kDefaultBrightness = 1.0f;
// A phase that steps back by at most this many samples (or 1 % of the rate) is
// host jitter, not a new pass.
constexpr int kMinJitterSamples = 64;
constexpr double kJitterShareOfRate = 0.01;
constexpr float kPlotLeft = 40.0f, kPlotTop = 24.0f, kPlotRightMargin = 22.0f, kPlotBottomMargin = 26.0f;
} // namespace

OscilloscopeView::OscilloscopeView()
    : AudioVisualizerBase (kFifoCapacity, kHistorySize),
      primaryColour (ThemePalette::primary),
      secondaryColour (ThemePalette::secondary)
{
    setOpaque (true);
    // A tick touches one or two spans (two when the roll wraps), a few more
    // when measured hues are drawn again.
    changedColumns.reserve (8);
    refreshThemeColours();
    loadDrawOrder();
}

OscilloscopeView::~OscilloscopeView()
{
    stopTimer();
    hintHandle.reset();
}

//==============================================================================
void OscilloscopeView::pushSamples (const juce::AudioBuffer<float>& buffer)
{
    AudioVisualizerBase::pushSamples (buffer);
}

void OscilloscopeView::setSampleRate (double rate)
{
    AudioVisualizerBase::setSampleRate (rate);
}

void OscilloscopeView::setTransportInfo (double ppqAtBlockEnd, bool isPlaying, double loopLengthPpq,
                                         double loopStartPpq)
{
    hostPpq.store (ppqAtBlockEnd, std::memory_order_relaxed);
    hostPlaying.store (isPlaying, std::memory_order_relaxed);
    hostLoopLength.store (loopLengthPpq, std::memory_order_relaxed);
    hostLoopStart.store (loopStartPpq, std::memory_order_relaxed);
}

void OscilloscopeView::pushGhostSamples (const juce::AudioBuffer<float>& buffer)
{
    ghostFifo.push (buffer);
}

//==============================================================================
void OscilloscopeView::setPrimaryVisible (bool visible)
{
    primaryVisible = visible;
    tracesDirty = true;
    repaint();
}

void OscilloscopeView::setSecondaryVisible (bool visible)
{
    secondaryVisible = visible;
    tracesDirty = true;
    repaint();
}

void OscilloscopeView::setGhostVisible (bool visible)
{
    ghostVisible = visible;
    tracesDirty = true;
    repaint();
}

void OscilloscopeView::setChannelMode (int mode)
{
    channelMode = (mode >= 1 && mode <= 3) ? mode : 0;
    splitState = {};
    ghostSplitState = {};
    tracesDirty = true;
    repaint();
}

void OscilloscopeView::setGhostActive (bool active)
{
    if (active == ghostActive)
        return;
    ghostActive = active;
    tracesDirty = true;
    repaint();
}

void OscilloscopeView::setVerticalScale (float scale)
{
    verticalScale = std::isfinite (scale) ? juce::jlimit (kMinVerticalScale, kMaxVerticalScale, scale)
                                          : kDefaultVerticalScale;
    tracesDirty = true;
    rebuildGrid();
    repaint();
}

void OscilloscopeView::setTimeDivision (int index)
{
    timeDivision = juce::jlimit (0, kNumDivisions - 1, index);
    updateWindowLength();
    clearCapture();
}

void OscilloscopeView::setBpm (double newBpm)
{
    // +inf passes "at least 20" and would make a window of 0 ms.
    const double value = std::isfinite (newBpm) ? std::max (kMinBpm, newBpm) : kMinBpm;
    if (std::abs (value - bpm) < kMinBpmChange)
        return;
    bpm = value;
    updateWindowLength();
}

void OscilloscopeView::setSpectralColoring (bool enabled)
{
    if (enabled && ! spectralColoring)
    {
        // Hues were not kept up while the colouring was off: measure what is
        // shown again, starting now, so no bar is drawn in a stale colour.
        std::fill (primaryHue.begin(), primaryHue.end(), kNoHue);
        std::fill (secondaryHue.begin(), secondaryHue.end(), kNoHue);
        hueProgress = writePosition;
        hueBacklogFrom = 0;
        hueBacklogTo = renderedExtent;
        spectralColoring = true;
        int used = 0;
        advanceBacklog (used, std::max (renderedExtent, writePosition));
    }
    spectralColoring = enabled;
    tracesDirty = true;
    repaint();
}

void OscilloscopeView::setSplitView (bool enabled)
{
    splitView = enabled;
    tracesDirty = true;
    rebuildGrid();
    repaint();
}

void OscilloscopeView::setDbCursorEnabled (bool enabled)
{
    dbCursorEnabled = enabled;
    if (! enabled)
        dbCursorVisible = false;
    repaint();
}

void OscilloscopeView::setBrightness (float newBrightness)
{
    brightness = std::isfinite (newBrightness) ? juce::jlimit (0.0f, kMaxBrightness, newBrightness)
                                               : kDefaultBrightness;
    tracesDirty = true;
    repaint();
}

void OscilloscopeView::setTraceColours (juce::Colour primary, juce::Colour secondary)
{
    primaryColour = primary;
    secondaryColour = secondary;
    tracesDirty = true;
    repaint();
}

void OscilloscopeView::setTimeOffset (double beats)
{
    const double a = wrapValue (beats, kOffsetRangeBeats);
    if (a == timeOffsetBeats)
        return;

    const int n = traceLength;
    const double rate = sampleRate;
    if (n > 0 && rate > 0.0 && bpm > 0.0)
    {
        const double beatsMoved = wrapValue (a - timeOffsetBeats, scopeDivisionBeats (timeDivision));
        const int d = wrapIndex ((juce::int64) std::llround (beatsMoved * 60.0 * rate / bpm), n);
        if (d != 0)
            rotateCapture (d);
    }

    timeOffsetBeats = a;
    tracesDirty = true;
    repaint();
}

void OscilloscopeView::rotateCapture (int d)
{
    const auto rotateLeft = [d] (std::vector<float>& v) { std::rotate (v.begin(), v.begin() + d, v.end()); };
    rotateLeft (primaryTrace);
    rotateLeft (secondaryTrace);
    rotateLeft (ghostPrimaryTrace);
    rotateLeft (ghostSecondaryTrace);
    // Hues are only kept while the colouring is on; switching it on refills them.
    if (spectralColoring)
    {
        rotateLeft (primaryHue);
        rotateLeft (secondaryHue);
    }

    const int n = traceLength;
    writePosition = wrapIndex ((juce::int64) writePosition - d, n);
    loopStartPosition = wrapIndex ((juce::int64) loopStartPosition - d, n);
    if (renderedExtent > 0)
        renderedExtent = n;

    // The rotated hues still belong to their samples: only the current pass
    // continues from the new write position, and a pending backlog now spans
    // the whole window.
    hueProgress = writePosition;
    if (hueBacklogFrom < hueBacklogTo)
    {
        hueBacklogFrom = 0;
        hueBacklogTo = n;
    }
}

//==============================================================================
void OscilloscopeView::loadDrawOrder()
{
    drawOrder = parseDrawOrder (readCurveDrawOrderSetting());
}

std::vector<int> OscilloscopeView::parseDrawOrder (const juce::String& text)
{
    const std::vector<int> fallback { CurveDrawOrder::kGhost, CurveDrawOrder::kPrimary, CurveDrawOrder::kSecondary };
    if (text.isEmpty())
        return fallback;

    std::vector<int> order;
    for (const int layer : CurveDrawOrder::parse (text))
        if (layer == CurveDrawOrder::kGhost || layer == CurveDrawOrder::kPrimary
            || layer == CurveDrawOrder::kSecondary)
            order.push_back (layer);
    return order.size() == fallback.size() ? order : fallback;
}

void OscilloscopeView::updateWindowLength()
{
    windowLengthMs = (float) (60000.0 / bpm) * (float) scopeDivisionBeats (timeDivision);
    rebuildGrid();
    repaint();
}

void OscilloscopeView::clearCapture()
{
    for (auto* v : { &primaryTrace, &secondaryTrace, &ghostPrimaryTrace, &ghostSecondaryTrace })
        std::fill (v->begin(), v->end(), 0.0f);
    std::fill (primaryHue.begin(), primaryHue.end(), kNoHue);
    std::fill (secondaryHue.begin(), secondaryHue.end(), kNoHue);
    hueProgress = writePosition = renderedExtent = loopStartPosition = loopLengthSamples = 0;
    hueBacklogFrom = hueBacklogTo = 0;
    samplesSinceReset = 0;
    if (traceImage.isValid())
        traceImage.clear (traceImage.getBounds());
    repaint();
}

void OscilloscopeView::resizeTraces (int n)
{
    traceLength = n;
    for (auto* v : { &primaryTrace, &secondaryTrace, &ghostPrimaryTrace, &ghostSecondaryTrace })
        v->assign ((size_t) n, 0.0f);
    primaryHue.assign ((size_t) n, kNoHue);
    secondaryHue.assign ((size_t) n, kNoHue);
    hueProgress = writePosition = renderedExtent = loopStartPosition = loopLengthSamples = 0;
    hueBacklogFrom = hueBacklogTo = 0;
    tracesDirty = true;
}

void OscilloscopeView::resized()
{
    const float w = (float) getWidth();
    const float h = (float) getHeight();
    plotBounds = { kPlotLeft, kPlotTop, std::max (0.0f, std::max (0.0f, w - kPlotLeft) - kPlotRightMargin),
                   std::max (0.0f, std::max (0.0f, h - kPlotTop) - kPlotBottomMargin) };
    writePosition = renderedExtent = loopStartPosition = loopLengthSamples = 0;
    tracesDirty = true;
    rebuildGrid();
}

void OscilloscopeView::sampleRateChanged()
{
    rebuildGrid();
}

//==============================================================================
int OscilloscopeView::beatsToSamples (double beats) const noexcept
{
    return (int) (beats * 60.0 * sampleRate / bpm);
}

void OscilloscopeView::writeSamples (int startPos, int count, int historyIndex)
{
    const int n = traceLength;
    const int h = fifo.getHistorySize();
    if (n <= 0 || h <= 0)
        return;
    const float* left = fifo.getHistoryLeft();
    const float* right = fifo.getHistoryRight();
    int pos = wrapIndex (startPos, n);
    int index = wrapIndex (historyIndex, h);
    for (int i = 0; i < count; ++i)
    {
        const auto s = splitScopeSample (splitState, channelMode, left[index], right[index]);
        primaryTrace[(size_t) pos] = s.primary;
        secondaryTrace[(size_t) pos] = s.secondary;
        if (++index == h)
            index = 0;
        if (++pos == n)
            pos = 0;
    }
}

void OscilloscopeView::writeGhostSamples (int startPos, int count, int ghostIndex)
{
    const int n = traceLength;
    const int g = ghostFifo.getHistorySize();
    if (n <= 0 || g <= 0)
        return;
    const float* left = ghostFifo.getHistoryLeft();
    const float* right = ghostFifo.getHistoryRight();
    int pos = wrapIndex (startPos, n);
    int index = wrapIndex (ghostIndex, g);
    for (int i = 0; i < count; ++i)
    {
        const auto s = splitScopeSample (ghostSplitState, channelMode, left[index], right[index]);
        ghostPrimaryTrace[(size_t) pos] = s.primary;
        ghostSecondaryTrace[(size_t) pos] = s.secondary;
        if (++index == g)
            index = 0;
        if (++pos == n)
            pos = 0;
    }
}

void OscilloscopeView::computeHueBlock (int b0, int b1, int count)
{
    const int centre = (b0 + b1) / 2;
    const float hp = centroidAnalyzer.computeHue (primaryTrace.data(), count, centre, sampleRate);
    const float hs = centroidAnalyzer.computeHue (secondaryTrace.data(), count, centre, sampleRate);
    std::fill (primaryHue.begin() + b0, primaryHue.begin() + b1, hp);
    std::fill (secondaryHue.begin() + b0, secondaryHue.begin() + b1, hs);
}

void OscilloscopeView::addToHueBacklog (int from, int to)
{
    if (from >= to)
        return;
    if (hueBacklogFrom >= hueBacklogTo)
    {
        hueBacklogFrom = from;
        hueBacklogTo = to;
        return;
    }
    hueBacklogFrom = std::min (hueBacklogFrom, from);
    hueBacklogTo = std::max (hueBacklogTo, to);
}

OscilloscopeView::PosRange OscilloscopeView::advancePass (int end, int& used)
{
    const PosRange measured { hueProgress, end };
    while (hueProgress < end && used < kMaxHueBlocksPerTick)
    {
        const int b1 = std::min (hueProgress + kHueBlock, end);
        computeHueBlock (hueProgress, b1, end);
        hueProgress = b1;
        ++used;
    }
    // What the budget left is measured later as backlog, so the pass itself
    // never falls behind the write position.
    addToHueBacklog (hueProgress, end);
    const PosRange done { measured.from, hueProgress };
    hueProgress = std::max (hueProgress, end);
    return done;
}

OscilloscopeView::PosRange OscilloscopeView::advanceBacklog (int& used, int count)
{
    hueBacklogTo = std::min (hueBacklogTo, traceLength);
    const PosRange measured { hueBacklogFrom, hueBacklogFrom };
    if (hueBacklogFrom >= hueBacklogTo || ! spectralColoring)
        return measured;

    int b0 = hueBacklogFrom;
    while (b0 < hueBacklogTo && used < kMaxHueBlocksPerTick)
    {
        const int b1 = std::min (b0 + kHueBlock, hueBacklogTo);
        computeHueBlock (b0, b1, count);
        b0 = b1;
        ++used;
    }
    hueBacklogFrom = b0;
    if (hueBacklogFrom >= hueBacklogTo)
        hueBacklogFrom = hueBacklogTo = 0;
    return { measured.from, b0 };
}

bool OscilloscopeView::renderMeasuredHues (PosRange measured, PosRange written)
{
    measured.to = std::min (measured.to, renderedExtent);
    if (measured.from >= measured.to)
        return false;
    if (measured.from >= written.from && measured.to <= written.to)
        return true;
    renderTraces (measured.from, measured.to);
    return true;
}

//==============================================================================
void OscilloscopeView::processNewSamples (int numNew)
{
    changedColumns.clear();
    const auto headBefore = writeHeadArea();

    if (frozen || ! isVisible() || numNew == 0)
    {
        ghostFifo.discardPending();
        // Stale hues are still measured while the picture stands still.
        if (isVisible() && spectralColoring && traceLength > 0)
        {
            int used = 0;
            if (renderMeasuredHues (advanceBacklog (used, std::max (renderedExtent, writePosition)), {}))
                repaintTickChanges (headBefore);
        }
        return;
    }

    ghostFifo.readIntoHistory();

    const double rate = sampleRate;
    const int h = fifo.getHistorySize();
    if (! (rate > 0.0) || h <= 0)
        return;

    if (samplesSinceReset < h)
        samplesSinceReset += numNew;

    // At least one sample and never more than the history, for any tempo.
    const double w = (double) windowLengthMs * rate / 1000.0;
    const int n = std::isfinite (w) ? juce::jlimit (1, h, (int) std::min ((double) h, w)) : 1;
    if (n != traceLength)
    {
        resizeTraces (n);
        repaintRequested = true;
    }

    bool changed = false;
    if (hostPlaying.load (std::memory_order_relaxed))
    {
        wasPlaying = true;
        holding = false;
        changed = captureTempoLocked (n, numNew);
    }
    else if (wasPlaying)
    {
        holding = true;
        if (spectralColoring)
        {
            int used = 0;
            changed = renderMeasuredHues (advanceBacklog (used, std::max (renderedExtent, writePosition)), {});
        }
    }
    else
    {
        changed = captureRolling (n, numNew);
    }

    // A head that reached the window's end vanishes without a column written.
    if (changed || writeHeadArea() != headBefore)
        repaintTickChanges (headBefore);
}

bool OscilloscopeView::captureTempoLocked (int n, int numNew)
{
    const double beats = scopeDivisionBeats (timeDivision);
    const double rate = sampleRate;
    const int h = fifo.getHistorySize();

    // The host's beat phase is the write head: every received sample sits at
    // its own phase, the newest at end - 1. Pos before `first` would take
    // samples from before the last clear; they stay empty.
    const int end = juce::jlimit (0, n, beatsToSamples (wrapValue (hostPpq.load (std::memory_order_relaxed)
                                                                      - timeOffsetBeats,
                                                                  beats)));
    const int first = std::max (0, end - samplesSinceReset);

    const int oldLoopStart = loopStartPosition, oldLoopLength = loopLengthSamples;
    loopStartPosition = loopLengthSamples = 0;
    const double loopLength = hostLoopLength.load (std::memory_order_relaxed);
    if (loopLength > 0.0 && std::isfinite (loopLength))
    {
        // In double: a long host loop would overflow int before the comparison.
        const double loopSamples = loopLength * 60.0 * rate / bpm;
        if (loopSamples >= 1.0 && loopSamples < (double) n)
        {
            loopLengthSamples = (int) loopSamples;
            loopStartPosition = std::min (
                beatsToSamples (wrapValue (hostLoopStart.load (std::memory_order_relaxed) - timeOffsetBeats, beats)),
                n - 1);
        }
    }
    bool changed = oldLoopStart != loopStartPosition || oldLoopLength != loopLengthSamples;

    int t = writePosition;
    writePosition = end;

    // Pos i of the pass that ends with the newest sample reads history index
    // base + i; pos i of the pass before it, base + i - n.
    const int base = wrapIndex ((juce::int64) fifo.getHistoryWritePos() - end, h);
    const int ghostSize = ghostFifo.getHistorySize();
    const bool withGhost = ghostVisible && ghostActive && ghostSize >= 1;
    const int ghostBase = withGhost ? wrapIndex ((juce::int64) ghostFifo.getHistoryWritePos() - end, ghostSize) : 0;
    const auto writeSpan = [&] (int from, int to, int passesBack)
    {
        const auto offset = (juce::int64) from - (juce::int64) passesBack * n;
        writeSamples (from, to - from, wrapIndex (base + offset, h));
        if (withGhost)
            writeGhostSamples (from, to - from, wrapIndex (ghostBase + offset, ghostSize));
    };
    int hueBlocks = 0;

    const int jitter = std::max (kMinJitterSamples, (int) (rate * kJitterShareOfRate));
    if (end <= t)
    {
        if (t - end <= jitter)
        {
            writePosition = t;
        }
        else // the phase wrapped or jumped back
        {
            const bool clearsImage = channelMode == 2 && traceImage.isValid();
            // The samples of this tick before the newest `end` closed the old
            // pass: they end at pos n - 1. Written first, so the split's
            // envelopes take every sample in order.
            const auto tail = wrappedPassTail (t, end, numNew, n, jitter);
            if (tail.from < tail.to)
            {
                writeSpan (tail.from, tail.to, 1);
                PosRange tailHues;
                if (spectralColoring)
                {
                    hueProgress = std::min (hueProgress, tail.from);
                    tailHues = advancePass (n, hueBlocks);
                }
                if (! clearsImage)
                {
                    renderTraces (tail.from, tail.to);
                    renderedExtent = n;
                    renderMeasuredHues (tailHues, tail);
                    changed = true;
                }
            }
            if (clearsImage)
            {
                traceImage.clear (traceImage.getBounds());
                noteChangedColumns (0, traceImage.getWidth());
                renderedExtent = 0;
                changed = true;
            }
            t = 0;
        }
    }

    if (t < end)
    {
        const int from = std::max (t, first);
        writeSpan (from, end, 0);
    }

    // Hues first: the bars of this tick are drawn in their own colour.
    PosRange passHues, backlogHues;
    if (spectralColoring && end >= 1)
    {
        // New samples from t on need hues of their own (t is 0 on a new pass).
        if (t < end)
            hueProgress = std::min (hueProgress, t);
        passHues = advancePass (end, hueBlocks);
        backlogHues = advanceBacklog (hueBlocks, std::max (renderedExtent, end));
    }

    if (t < end)
    {
        renderTraces (t, end);
        changed = true;
    }
    renderedExtent = std::max (renderedExtent, writePosition);
    changed |= renderMeasuredHues (passHues, { t, end });
    changed |= renderMeasuredHues (backlogHues, { t, end });

    if (loopLengthSamples > 0 && loopLengthSamples < n)
        clearOutsideLoop();

    return changed;
}

OscilloscopeView::PosRange OscilloscopeView::wrappedPassTail (int t, int end, int numNew, int n,
                                                              int jitter) const noexcept
{
    // Only samples that arrived since the previous tick count: older ones are
    // in place already, or belong to a pass the host left. (The count since
    // the last clear always holds this tick's samples.)
    const int beforeWrap = numNew - end;
    // They close the pass only when they fill it from t to its end, up to the
    // host's jitter; otherwise the host relocated, and where those samples
    // played is not known.
    if (beforeWrap <= 0 || std::abs (t + beforeWrap - n) > jitter)
        return {};
    return { std::max (t, n - beforeWrap), n };
}

bool OscilloscopeView::captureRolling (int n, int numNew)
{
    const int h = fifo.getHistorySize();
    const int g = wrapIndex (writePosition, n);
    const int count = std::min (n, numNew);
    writeSamples (g, count, wrapIndex ((juce::int64) fifo.getHistoryWritePos() - count, h));
    const int m = (g + count) % n;
    writePosition = m;

    const int ghostSize = ghostFifo.getHistorySize();
    if (ghostVisible && ghostActive && count > 0 && ghostSize > 0)
        writeGhostSamples (g, count, wrapIndex ((juce::int64) ghostFifo.getHistoryWritePos() - count, ghostSize));

    // Hues before drawing. What one tick writes is bounded by the FIFO's
    // capacity, so the new blocks are always measured in full.
    PosRange backlogHues;
    if (spectralColoring)
    {
        int pos = g;
        int remaining = count;
        int used = 0;
        while (remaining > 0)
        {
            const int c = std::min (remaining, kHueBlock);
            const int centre = (pos + c / 2) % n;
            const float hp = centroidAnalyzer.computeHue (primaryTrace.data(), n, centre, sampleRate);
            const float hs = centroidAnalyzer.computeHue (secondaryTrace.data(), n, centre, sampleRate);
            for (int j = 0; j < c; ++j)
            {
                const auto index = (size_t) ((pos + j) % n);
                primaryHue[index] = hp;
                secondaryHue[index] = hs;
            }
            pos = (pos + c) % n;
            remaining -= c;
            ++used;
        }
        backlogHues = advanceBacklog (used, n);
    }

    bool changed = false;
    if (m > g)
    {
        renderTraces (g, m);
        renderedExtent = std::max (renderedExtent, m);
        changed = true;
    }
    else if (m < g)
    {
        renderTraces (g, n);
        renderTraces (0, m);
        renderedExtent = n;
        changed = true;
    }
    else if (count > 0)
    {
        renderTraces (0, n);
        renderedExtent = n;
        changed = true;
    }
    changed |= renderMeasuredHues (backlogHues, {});
    return changed;
}

} // namespace orvanta
