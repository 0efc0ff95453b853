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
// A host position that strays from playing on by at most this many samples (or
// 1 % of the rate) is host jitter, not a relocation.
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
    blockRate.store (getSampleRate(), std::memory_order_relaxed);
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
    blocks.noteInputBlock (buffer.getNumSamples(), fifo.push (buffer));
}

void OscilloscopeView::setSampleRate (double rate)
{
    AudioVisualizerBase::setSampleRate (rate);
    // The blocks that follow played at this rate, once the tick takes it.
    if (isUsableSampleRate (rate))
        blockRate.store (rate, std::memory_order_relaxed);
}

void OscilloscopeView::setTransportInfo (double ppqAtBlockEnd, bool isPlaying, double loopLengthPpq,
                                         double loopStartPpq)
{
    blocks.noteTransport (ppqAtBlockEnd, isPlaying, loopLengthPpq, loopStartPpq,
                          blockRate.load (std::memory_order_relaxed));
}

void OscilloscopeView::pushGhostSamples (const juce::AudioBuffer<float>& buffer)
{
    blocks.noteGhostBlock (buffer.getNumSamples(), ghostFifo.push (buffer));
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
    for (auto* trace : { &primaryTrace, &secondaryTrace, &ghostPrimaryTrace, &ghostSecondaryTrace })
        trace->rotateLeft (d);
    const auto rotateLeft = [d] (std::vector<float>& v) { std::rotate (v.begin(), v.begin() + d, v.end()); };
    // Hues are only kept while the colouring is on; switching it on refills them.
    if (spectralColoring)
    {
        rotateLeft (primaryHue);
        rotateLeft (secondaryHue);
    }

    const int n = traceLength;
    writePosition = wrapIndex ((juce::int64) writePosition - d, n);
    ghostWritePosition = wrapIndex ((juce::int64) ghostWritePosition - d, n);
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
    for (auto* trace : { &primaryTrace, &secondaryTrace, &ghostPrimaryTrace, &ghostSecondaryTrace })
        trace->fill (0.0f);
    std::fill (primaryHue.begin(), primaryHue.end(), kNoHue);
    std::fill (secondaryHue.begin(), secondaryHue.end(), kNoHue);
    hueProgress = writePosition = renderedExtent = loopStartPosition = loopLengthSamples = 0;
    hueBacklogFrom = hueBacklogTo = 0;
    ghostWritePosition = 0;
    inputFollows = ghostFollows = false;
    if (traceImage.isValid())
        traceImage.clear (traceImage.getBounds());
    // The cleared columns are drawn again when the signal reaches them, even
    // where it brings what they showed before.
    forgetDrawnColumns (0, (int) drawnColumns.size());
    repaint();
}

void OscilloscopeView::resizeTraces (int n)
{
    traceLength = n;
    for (auto* trace : { &primaryTrace, &secondaryTrace, &ghostPrimaryTrace, &ghostSecondaryTrace })
        trace->assign (n, 0.0f);
    primaryHue.assign ((size_t) n, kNoHue);
    secondaryHue.assign ((size_t) n, kNoHue);
    hueProgress = writePosition = renderedExtent = loopStartPosition = loopLengthSamples = 0;
    hueBacklogFrom = hueBacklogTo = 0;
    ghostWritePosition = 0;
    inputFollows = ghostFollows = false;
    tracesDirty = true;
}

void OscilloscopeView::resized()
{
    const float w = (float) getWidth();
    const float h = (float) getHeight();
    plotBounds = { kPlotLeft, kPlotTop, std::max (0.0f, std::max (0.0f, w - kPlotLeft) - kPlotRightMargin),
                   std::max (0.0f, std::max (0.0f, h - kPlotTop) - kPlotBottomMargin) };
    writePosition = renderedExtent = loopStartPosition = loopLengthSamples = 0;
    ghostWritePosition = 0;
    inputFollows = ghostFollows = false;
    tracesDirty = true;
    rebuildGrid();
}

void OscilloscopeView::sampleRateChanged()
{
    rebuildGrid();
}

//==============================================================================
ScopePhaseGrid OscilloscopeView::phaseGrid() const noexcept
{
    return { timeOffsetBeats, scopeDivisionBeats (timeDivision), 60.0 * sampleRate / bpm };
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
        primaryTrace.set (pos, s.primary);
        secondaryTrace.set (pos, s.secondary);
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
        ghostPrimaryTrace.set (pos, s.primary);
        ghostSecondaryTrace.set (pos, s.secondary);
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
    samplesReceived += numNew;

    if (frozen || ! isVisible())
    {
        dropPendingBlocks();
        // Stale hues are still measured while the picture stands still.
        if (isVisible() && spectralColoring && traceLength > 0)
        {
            int used = 0;
            if (renderMeasuredHues (advanceBacklog (used, std::max (renderedExtent, writePosition)), {}))
                repaintTickChanges (headBefore);
        }
        return;
    }

    const int ghostRead = ghostFifo.readIntoHistory();
    ghostReceived += ghostRead;

    const double rate = sampleRate;
    const int h = fifo.getHistorySize();
    if (! (rate > 0.0) || h <= 0)
        return;

    // At least one sample and never more than the history, for any tempo.
    const double w = (double) windowLengthMs * rate / 1000.0;
    const int n = std::isfinite (w) ? juce::jlimit (1, h, (int) std::min ((double) h, w)) : 1;
    if (n != traceLength)
    {
        resizeTraces (n);
        repaintRequested = true;
    }

    inputSpans.clear();
    ghostSpans.clear();
    newPassThisTick = false;
    const bool loopChanged = takeBlockRecords (n);

    bool changed = false;
    if (! wasPlaying)
        changed = captureRolling (n, numNew);
    else
        changed = finishTempoLockedTick (n, loopChanged);

    // A head that reached the window's end vanishes without a column written.
    if (changed || writeHeadArea() != headBefore)
        repaintTickChanges (headBefore);
}

int OscilloscopeView::jitterSamples() const noexcept
{
    return std::max (kMinJitterSamples, (int) (sampleRate * kJitterShareOfRate));
}

void OscilloscopeView::dropPendingBlocks()
{
    const int dropped = ghostFifo.discardPending();
    ghostReceived += dropped;
    ghostHistoryStart = ghostReceived;
    while (blocks.peek() != nullptr)
        blocks.pop();
    placer.forget();
    lastBlock = {};
    inputFollows = ghostFollows = false;
}

bool OscilloscopeView::takeBlockRecords (int n)
{
    const int oldLoopStart = loopStartPosition, oldLoopLength = loopLengthSamples;
    bool tookPlayingBlock = false;
    const double rate = sampleRate;
    const double ppqPerSample = bpm / (60.0 * rate);
    const double jitter = (double) jitterSamples();
    const bool withGhost = ghostVisible && ghostActive;

    while (const auto* record = blocks.peek())
    {
        if (record->kind == ScopeBlockRecord::Kind::ghost)
        {
            // Its samples were pushed before the record; a tick that read the
            // ghost FIFO just before they came takes the record next time.
            if (record->streamEnd > ghostReceived)
                break;
            const auto ghost = *record;
            blocks.pop();
            if (ghost.inputEnd == lastBlock.streamEnd && withGhost && lastBlock.placement.placed)
                placeGhostBlock (ghost, n);
            else
                ghostFollows = false;
            continue;
        }

        if (record->streamEnd > samplesReceived)
            break; // its samples are still in the FIFO: the next tick takes both
        const auto input = *record;
        blocks.pop();

        hostPlaying = input.playing;
        hostLoopLength = input.loopLengthPpq;
        hostLoopStart = input.loopStartPpq;
        tookPlayingBlock = tookPlayingBlock || input.playing;

        if (input.sampleRate != rate)
        {
            // Played before the host prepared again at another rate: its
            // samples belong to a window of another length, and placed with
            // the new rate they would land where they did not play.
            placer.forget();
            lastBlock = {};
            inputFollows = ghostFollows = false;
            continue;
        }

        const auto placement = placer.place (input, ppqPerSample, jitter);
        lastBlock = { placement, input.streamEnd, input.length };

        if (placement.placed)
            placeInputBlock (placement, input, n);
        else
            inputFollows = ghostFollows = false;
    }

    // The newest block's transport decides: a stop after playing holds the
    // picture until the host plays again.
    if (tookPlayingBlock && ! wasPlaying)
    {
        // Locked to the host, columns are drawn in tiles that take in their
        // neighbours: what the roll drew is drawn again so.
        tracesDirty = true;
        repaintRequested = true;
    }
    wasPlaying = wasPlaying || tookPlayingBlock;
    holding = wasPlaying && ! hostPlaying;

    if (tookPlayingBlock)
    {
        loopStartPosition = loopLengthSamples = 0;
        const double loopLength = hostLoopLength;
        if (loopLength > 0.0 && std::isfinite (loopLength))
        {
            // In double: a long host loop would overflow int before the comparison.
            const double loopSamples = loopLength * 60.0 * sampleRate / bpm;
            if (loopSamples >= 1.0 && loopSamples < (double) n)
            {
                loopLengthSamples = (int) loopSamples;
                loopStartPosition = std::min (phaseGrid().pos (hostLoopStart), n - 1);
            }
        }
    }
    return oldLoopStart != loopStartPosition || oldLoopLength != loopLengthSamples;
}

void OscilloscopeView::placeInputBlock (const ScopeBlockPlacement& placement, const ScopeBlockRecord& record, int n)
{
    const int h = fifo.getHistorySize();
    PlacedLane lane { fifo,          samplesReceived, samplesReceived - h, splitState,  primaryTrace, secondaryTrace,
                      writePosition, inputFollows,    inputLastPpq,        inputSpans,  true };
    writePlacedSamples (placement, record.streamEnd - record.accepted, record.accepted, lane, n);
    // Samples the FIFO could not take: the next block does not follow the last one written.
    if (record.accepted < record.length)
        inputFollows = false;
}

void OscilloscopeView::placeGhostBlock (const ScopeBlockRecord& ghost, int n)
{
    // Ghost samples the view dropped while frozen or hidden are not in the history.
    const auto oldest = std::max (ghostHistoryStart, ghostReceived - ghostFifo.getHistorySize());
    PlacedLane lane { ghostFifo,           ghostReceived,      oldest,       ghostSplitState, ghostPrimaryTrace,
                      ghostSecondaryTrace, ghostWritePosition, ghostFollows, ghostLastPpq,    ghostSpans,
                      false };
    const int count = std::min (ghost.accepted, lastBlock.length);
    writePlacedSamples (lastBlock.placement, ghost.streamEnd - ghost.accepted, count, lane, n);
    if (count < lastBlock.length)
        ghostFollows = false;
}

void OscilloscopeView::writePlacedSamples (const ScopeBlockPlacement& placement, juce::int64 first, int count,
                                           PlacedLane& lane, int n)
{
    const int h = lane.source.getHistorySize();
    if (h <= 0)
        return;
    // Samples the history no longer holds (never, with a FIFO smaller than it).
    const int skipped = (int) juce::jlimit ((juce::int64) 0, (juce::int64) count, lane.oldest - first);
    int index = wrapIndex ((juce::int64) lane.source.getHistoryWritePos() - (lane.received - first - skipped), h);
    const float* left = lane.source.getHistoryLeft();
    const float* right = lane.source.getHistoryRight();
    const int jitter = jitterSamples();
    const int backStep = std::min (jitter, n / 2);
    auto grid = phaseGrid();
    const int mode = channelMode;
    // The lane's state in locals for the run: the trace and span stores could
    // otherwise stand for stores to it, and every sample would load it again.
    bool follows = lane.follows && ! (placement.relocated || skipped > 0);
    double lastPpq = lane.lastPpq;
    int writePos = lane.writePosition;

    for (int j = skipped; j < count; ++j)
    {
        const auto s = splitScopeSample (lane.split, mode, left[index], right[index]);
        if (++index == h)
            index = 0;

        const double q = placement.ppqOf ((double) j);
        // Within a block that plays on, the host's time goes back only where
        // it wrapped at the loop's end: that ends the straight run as a
        // relocation does.
        const bool straightOn = follows && q > lastPpq;
        lastPpq = q;
        const int pos = grid.pos (q);
        if (pos < 0 || pos >= n)
        {
            // Beyond a window cut to the history: nothing to draw, and what
            // follows starts a new pass.
            follows = false;
            continue;
        }

        const int last = writePos - 1;
        if (lane.marksPasses && last >= 0 && pos < last
            && (last - pos > backStep || (j == 0 && placement.relocated)))
        {
            // The phase wrapped or the host went back: a new pass.
            newPassThisTick = true;
            if (mode == 2)
            {
                // The image is cleared for it: what came before is not drawn.
                inputSpans.clear();
                ghostSpans.clear();
            }
        }

        // Only a straight run fills the pos it skips: a loop that wraps a
        // little short of the window's grid steps the phase forward too, and
        // the pos it steps over keep what last played there.
        int from = pos;
        if (straightOn && pos > last + 1 && pos - last <= jitter)
            from = last + 1;
        for (int p = from; p <= pos; ++p)
        {
            lane.primary.set (p, s.primary);
            lane.secondary.set (p, s.secondary);
        }
        lane.spans.add (from, pos + 1);
        writePos = pos + 1;
        follows = true;
    }
    lane.follows = follows;
    lane.lastPpq = lastPpq;
    lane.writePosition = writePos;
}

bool OscilloscopeView::finishTempoLockedTick (int n, bool loopChanged)
{
    bool changed = loopChanged;
    if (newPassThisTick && channelMode == 2 && traceImage.isValid())
    {
        traceImage.clear (traceImage.getBounds());
        forgetDrawnColumns (0, traceImage.getWidth());
        noteChangedColumns (0, traceImage.getWidth());
        renderedExtent = 0;
        changed = true;
    }

    // Hues first: the bars of this tick are drawn in their own colour.
    PosRange backlogHues;
    if (spectralColoring)
    {
        int used = 0;
        for (int i = 0; i < inputSpans.count; ++i)
        {
            hueProgress = inputSpans.items[(size_t) i].from;
            advancePass (inputSpans.items[(size_t) i].to, used);
        }
        backlogHues = advanceBacklog (used, std::max (renderedExtent, writePosition));
    }

    // The columns drawn around a span take in every pos written this tick.
    for (const auto* spans : { &inputSpans, &ghostSpans })
        for (int i = 0; i < spans->count; ++i)
            renderedExtent = std::max (renderedExtent, spans->items[(size_t) i].to);
    for (int i = 0; i < inputSpans.count; ++i)
    {
        const auto span = inputSpans.items[(size_t) i];
        renderTraces (span.from, span.to);
        changed = true;
    }
    for (int i = 0; i < ghostSpans.count; ++i)
    {
        const auto span = ghostSpans.items[(size_t) i];
        if (inputSpans.covers (span))
            continue;
        renderTraces (span.from, span.to);
        changed = true;
    }
    if (backlogHues.from < backlogHues.to && ! inputSpans.covers (backlogHues))
        changed |= renderMeasuredHues (backlogHues, {});

    if (loopLengthSamples > 0 && loopLengthSamples < n && (changed || loopChanged))
        clearOutsideLoop();
    return changed;
}

void OscilloscopeView::SpanList::add (int from, int to) noexcept
{
    if (from >= to)
        return;
    if (count > 0)
    {
        auto& last = items[(size_t) count - 1];
        if (from <= last.to && to >= last.from)
        {
            last.from = std::min (last.from, from);
            last.to = std::max (last.to, to);
            return;
        }
        if (covers ({ from, to }))
            return;
        if (count == kCapacity)
        {
            last.from = std::min (last.from, from);
            last.to = std::max (last.to, to);
            return;
        }
    }
    items[(size_t) count++] = { from, to };
}

bool OscilloscopeView::SpanList::covers (PosRange range) const noexcept
{
    for (int i = 0; i < count; ++i)
        if (items[(size_t) i].from <= range.from && range.to <= items[(size_t) i].to)
            return true;
    return false;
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
