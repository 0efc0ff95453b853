/*
 * Turns incoming audio into rows of levels in dB and scrolls them into one pane, or into two when
 * a comparison signal is shown. Each tick, processNewSamples counts how many hops have elapsed,
 * has computeRowUnlessSilent analyse the newest FFT's worth of samples, and pushes the row once
 * per hop owed. The setters share the FFT size, hop size and frequency range with that path, so
 * each updates what depends on its value. Those that change what a row means also empty the
 * history, so that old and new rows never mix.
 */
#include "views/WaterfallView.h"

#include "ui/ThemePalette.h"
#include "views/WaterfallColourMaps.h"

#include <algorithm>
#include <cmath>
#include <tuple>

namespace orvanta
{

namespace
{
/** The theme's grid colour is drawn at this alpha. */
constexpr juce::uint8 kGridAlpha = 128;
/** When the sample rate gives no bin width, the axis starts here. */
constexpr float kFallbackBinHz = 20.0f;
} // namespace

WaterfallView::WaterfallView() : AudioVisualizerBase (kFifoCapacity, kInitialHistorySize)
{
    setOpaque (true);

    // The range comes first: the engines take their floor from it below, and configureFft fills
    // the spectra with it.
    range.minFreq = kMinFrequency;
    range.maxFreq = kMaxFrequency;
    range.minDb = kMinDb;
    range.maxDb = kMaxDb;
    range.frequencyScale = DisplayRange::kLogarithmic;
    range.updateOctaveSpan();

    // Every row stands on its own: no ballistics, floor at the range's bottom.
    for (auto* e : { &engine, &ghostEngine })
    {
        e->channelMode = 0;
        e->decay = 0.0f;
        e->floorDb = range.minDb;
    }

    rebuildColourTable();
    // setFftOrder would ignore the default order, which fftOrder already holds,
    // and leave the analysis unconfigured.
    configureFft (kDefaultFftOrder);
    refreshThemeColours();
}

WaterfallView::~WaterfallView()
{
    // Stops the ticks while the panes and engines they use still exist.
    stopTimer();
}

//==============================================================================
void WaterfallView::pushSamples (const juce::AudioBuffer<float>& buffer)
{
    AudioVisualizerBase::pushSamples (buffer);
}

void WaterfallView::setSampleRate (double rate)
{
    AudioVisualizerBase::setSampleRate (rate);
}

// The comparison signal has a FIFO of its own but no hop count: its rows are paced by the main
// signal's hops.
void WaterfallView::pushGhostSamples (const juce::AudioBuffer<float>& buffer)
{
    ghostFifo.push (buffer);
}

//==============================================================================
void WaterfallView::setFftOrder (int order)
{
    // Limiting before comparing makes an out-of-range request that lands on the current order a
    // no-op, which keeps the history.
    order = juce::jlimit (kMinFftOrder, kMaxFftOrder, order);
    if (order != fftOrder)
        configureFft (order);
}

// Rebuilds everything that depends on the FFT size, even when the order is unchanged. Order 12,
// for instance, means 4096 samples and 2049 bins, counting both DC and Nyquist. The hop size is
// limited by fftSize and the range starts no lower than one bin, so both are updated after the new
// size is set.
void WaterfallView::configureFft (int order)
{
    fftOrder = juce::jlimit (kMinFftOrder, kMaxFftOrder, order);
    fftSize = 1 << fftOrder;
    numBins = fftSize / 2 + 1;
    updateHopSize();

    for (auto* e : { &engine, &ghostEngine })
    {
        e->setOrder (fftOrder, range.minDb);
        e->setSampleRate (sampleRate);
    }
    reassigned.configure (fftOrder, sampleRate, range.minDb);
    ghostReassigned.configure (fftOrder, sampleRate, range.minDb);

    // The FIFOs keep their capacity (the audio thread may be pushing); what is
    // pending belongs to the old size and is dropped. The rings hold exactly
    // one FFT, which the analysis reads in place.
    fifo.discardPending();
    setHistorySize (fftSize);
    ghostFifo.discardPending();
    ghostFifo.setHistorySize (fftSize);
    warmupRemaining = fftSize;
    hopAccumulator = 0;

    for (auto* levels : { &primaryDb, &secondaryDb, &ghostPrimaryDb, &ghostSecondaryDb })
        levels->assign ((size_t) numBins, range.minDb);

    updateFrequencyRange();
    clearHistory();
}

// Rows already drawn stay. The partial hop and the owed rows were counted in the old hop size and
// are dropped.
void WaterfallView::setScrollSpeed (int newRowsPerSecond)
{
    rowsPerSecond = juce::jlimit (kMinRowsPerSecond, kMaxRowsPerSecond, newRowsPerSecond);
    updateHopSize();
    hopAccumulator = 0;
    carriedHops = 0;
}

void WaterfallView::setFrozen (bool on)
{
    frozen = on;
    if (on)
        carriedHops = 0;
}

// The larger of a time span and one big host block, in hops and rounded up: with a hop of 800,
// 8000 samples make 10 hops and 8001 make 11.
int WaterfallView::getMaxCarriedHops() const noexcept
{
    const double samples = std::max (sampleRate * kMaxCarriedSeconds, (double) kLargestHostBlock);
    return (int) std::ceil (samples / (double) hopSize);
}

void WaterfallView::updateHopSize() noexcept
{
    // 48000 Hz at 60 rows per second gives a hop of 800. A hop longer than the FFT would leave
    // samples that no row covers, hence the upper limit; the lower limit of 1 keeps the divisions
    // by hopSize valid when the rate is 0.
    const long h = std::lround (sampleRate / (double) std::max (1, rowsPerSecond));
    hopSize = h >= 1 ? (int) std::min<long> (h, fftSize) : 1;
}

void WaterfallView::setColourMap (int map)
{
    map = juce::jlimit (0, kNumColourMaps - 1, map);
    if (map == colourMap)
        return;

    colourMap = map;
    // The table must be new before the panes are recoloured, since recolourPane looks up the
    // stored levels in it.
    rebuildColourTable();
    recolourPane (mainPane);
    recolourPane (ghostPane);
    repaint();
}

// Entry i holds the colour at i / 255, matching colourIndex, which rounds a level to that index:
// 0.5 becomes entry 128. colourPixels holds the same colours in the form the image lines are
// written in.
void WaterfallView::rebuildColourTable()
{
    for (int i = 0; i < (int) colourTable.size(); ++i)
    {
        colourTable[(size_t) i] = colourMapColour (colourMap, (float) i / 255.0f);
        colourPixels[(size_t) i] = colourTable[(size_t) i].getPixelARGB();
    }
}

void WaterfallView::setChannelMode (int mode)
{
    if (mode < 1 || mode > 3)
        mode = 0;
    if (mode == channelMode)
        return;

    // The mode is kept in three places that must agree: the view's own copy steers the silence
    // test and the reassigned path, the engines' copies their analysis.
    channelMode = mode;
    engine.channelMode = mode;
    ghostEngine.channelMode = mode;
    clearHistory();
}

void WaterfallView::setReassign (bool on)
{
    if (on == reassign)
        return;
    // Channel mode 2 ignores this flag when a row is computed, but the history is emptied there
    // too.
    reassign = on;
    clearHistory();
}

void WaterfallView::setFollowNyquist (bool on)
{
    if (on == followNyquist)
        return;
    followNyquist = on;
    // Another top frequency moves the frequency of the columns, so the old rows would no longer
    // line up with the grid.
    updateFrequencyRange();
    clearHistory();
}

void WaterfallView::setSplitView (bool on)
{
    if (on == splitView)
        return;
    splitView = on;
    // updateLayout reads splitView, so the flag is set first; without a split it gives the
    // comparison pane empty bounds.
    updateLayout();
    clearHistory();
}

// Applies to rows pushed from now on: the levels stored for older rows already contain the
// brightness they were written with.
void WaterfallView::setBrightness (float b)
{
    brightness = std::isnan (b) ? 1.0f : juce::jlimit (0.0f, kMaxBrightness, b);
    repaint();
}

void WaterfallView::refreshThemeColours()
{
    backgroundColour = ThemePalette::background;
    textColour = ThemePalette::textDim;
    gridColour = ThemePalette::grid.withAlpha (kGridAlpha);
    // The background is painted into the image lines that hold no row yet, so the panes are
    // cleared again in the new colour.
    clearHistory();
}

void WaterfallView::updateFrequencyRange()
{
    float binHz = (float) sampleRate / (float) fftSize;
    // Written as a negation so that NaN takes the fallback as well as 0.
    if (! (binHz > 0.0f))
        binHz = kFallbackBinHz;

    const float minimum = std::max (kMinFrequency, binHz);
    float top = followNyquist && sampleRate > 0.0 ? (float) (sampleRate * 0.5) : kMaxFrequency;
    if (! std::isfinite (top))
        top = kMaxFrequency;
    top = std::min (top, kMaxNyquistFrequency);

    range.minFreq = minimum;
    // Keeps the axis at least 1 Hz wide when the top falls below the minimum: 20 and 15 become 20
    // and 21.
    range.maxFreq = std::max (top, minimum + 1.0f);
    range.updateOctaveSpan();
    repaint();
}

//==============================================================================
void WaterfallView::resized()
{
    // A pane whose size is unchanged keeps its history; otherwise resizePane starts it empty.
    updateLayout();
    updateFrequencyRange();
}

void WaterfallView::sampleRateChanged()
{
    for (auto* e : { &engine, &ghostEngine })
        e->setSampleRate (sampleRate);
    reassigned.setSampleRate (sampleRate);
    ghostReassigned.setSampleRate (sampleRate);
    updateHopSize();
    updateFrequencyRange();
    clearHistory();
}

void WaterfallView::processNewSamples (int numNew)
{
    // Headless and hidden components alike report isShowing() false; the
    // editor hides the views it does not show.
    if (frozen || ! isVisible())
    {
        // Drops the backlog, so that the view resumes with current sound and no burst of late
        // rows.
        ghostFifo.discardPending();
        carriedHops = 0;
        return;
    }

    ghostFifo.readIntoHistory();

    int hops = 0;
    if (numNew > 0)
    {
        if (warmupRemaining > 0)
        {
            // No row appears until a whole FFT of new samples has arrived. The tick that completes
            // it counts all its samples towards the first hops.
            warmupRemaining = std::max (0, warmupRemaining - numNew);
            if (warmupRemaining > 0)
                return;
        }

        // With a hop of 800 and 500 samples left over, 1200 new ones make 1700: two hops, and 100
        // kept for the next tick.
        hopAccumulator += numNew;
        hops = hopAccumulator / hopSize;
        hopAccumulator %= hopSize;
    }
    if (hops == 0 && carriedHops == 0)
        return;

    // One analysis per pane, however many hops elapsed; a tick that only
    // writes rows owed from earlier ticks repeats the newest row, unless the
    // plot's width changed since it was computed.
    const int width = plotBounds.getWidth();
    // The width test matters because pushRow refuses a row that does not match its image.
    if (hops > 0 || (int) row.size() != width)
        computeRowUnlessSilent (fifo, engine, reassigned, primaryDb, secondaryDb, row, silentRow);
    if (splitView && (hops > 0 || (int) ghostRow.size() != width))
        computeRowUnlessSilent (ghostFifo, ghostEngine, ghostReassigned, ghostPrimaryDb, ghostSecondaryDb, ghostRow,
                                silentGhostRow);

    // If the limit were 4 rows per tick, 7 owed hops would write 4 and carry 3. What exceeds the
    // carry limit is lost, so a stall cannot build an endless backlog.
    const int owed = carriedHops + hops;
    const int rows = std::min (owed, kMaxRowsPerTick);
    carriedHops = std::min (owed - rows, getMaxCarriedHops());

    bool mainWritten = false, ghostWritten = false;
    for (int i = 0; i < rows; ++i)
    {
        // pushRow stands left of the || so that it runs for every row; the other way round, the
        // first change would stop the writing.
        mainWritten = pushRow (mainPane, row) || mainWritten;
        if (splitView)
            ghostWritten = pushRow (ghostPane, ghostRow) || ghostWritten;
    }

    // New rows move only their pane: the labels under the plot and the gap
    // between the panes stay as they are.
    if (mainWritten)
        repaint (mainPane.bounds);
    if (ghostWritten)
        repaint (ghostPane.bounds);
}

// A NaN in any field makes the settings unequal, which only costs a fresh analysis.
bool WaterfallView::RowSettings::operator== (const RowSettings& other) const noexcept
{
    return std::tie (width, minFreq, maxFreq, minDb, maxDb, channelMode, reassign, fftOrder, sampleRate)
           == std::tie (other.width, other.minFreq, other.maxFreq, other.minDb, other.maxDb, other.channelMode,
                        other.reassign, other.fftOrder, other.sampleRate);
}

// The values are matched by position, so their order counts. Brightness and colour map are absent
// because pushRow applies them after the row is computed.
WaterfallView::RowSettings WaterfallView::currentRowSettings() const noexcept
{
    return { plotBounds.getWidth(), range.minFreq, range.maxFreq, range.minDb, range.maxDb,
             channelMode,           reassign,      fftOrder,      sampleRate };
}

// Skips the analysis when the ring is all zeros and the last computed row was silent under the
// same settings; out then still holds the right row.
void WaterfallView::computeRowUnlessSilent (const StereoSampleFifo& source, SpectrumEngine& analysis,
                                            ReassignedSpectrum& sharp, std::vector<float>& primary,
                                            std::vector<float>& secondary, std::vector<float>& out,
                                            SilentRowMemo& memo)
{
    // The engine's Tonal/Transient split carries a state that silence keeps
    // changing, so only the other modes' rows depend on the ring alone.
    const auto isZero = [] (float v) { return v == 0.0f; };
    const int ringSize = source.getHistorySize();
    const bool silent = channelMode != 2
                        && std::all_of (source.getHistoryLeft(), source.getHistoryLeft() + ringSize, isZero)
                        && std::all_of (source.getHistoryRight(), source.getHistoryRight() + ringSize, isZero);
    const auto settings = currentRowSettings();
    if (silent && memo.valid && memo.settings == settings)
        return;

    computeRowSpectrum (source, analysis, sharp, primary, secondary, out);
    // A row with sound overwrites out, so it also ends the memo's validity.
    memo.valid = silent;
    memo.settings = settings;
}

void WaterfallView::computeRowSpectrum (const StereoSampleFifo& source, SpectrumEngine& analysis,
                                        ReassignedSpectrum& sharp, std::vector<float>& primary,
                                        std::vector<float>& secondary, std::vector<float>& out)
{
    const int width = plotBounds.getWidth();
    if (width < 1)
        return;
    ++analysedRows;

    const float* left = source.getHistoryLeft();
    const float* right = source.getHistoryRight();
    const int ringSize = source.getHistorySize();
    // The ring holds exactly one FFT: the oldest sample is the next one written.
    const int oldest = source.getHistoryWritePos();

    // This path fills out itself and leaves primary and secondary untouched.
    if (reassign && channelMode != 2)
    {
        sharp.computeColumn (left, right, ringSize, oldest, channelMode, width, range, out);
        return;
    }

    analysis.analyse (left, right, ringSize, oldest, primary, secondary);
    // Gives the row its full width at the floor, so it can still be pushed if the bin width below
    // is unusable.
    out.assign ((size_t) width, range.minDb);

    const float binHz = (float) sampleRate / (float) fftSize;
    if (! (binHz > 0.0f))
        return;

    // Each column reads the primary spectrum at its frequency, interpolated
    // linearly between the two bins around it.
    const int lastBin = numBins - 1;
    for (int i = 0; i < width; ++i)
    {
        // Columns are spaced evenly in octaves: over 10 octaves from 20 Hz, column 500 of 1000
        // lies 5 octaves up, at 640 Hz.
        const float f = juce::jlimit (range.minFreq, range.maxFreq,
                                      range.minFreq * std::exp2 ((float) i / (float) width * range.octaveSpan));
        // At 48000 Hz and 8192 samples a bin is about 5.86 Hz wide, so 1000 Hz falls at 170.67:
        // two thirds of the way from bin 170 to 171. Beyond the last bin both neighbours are that
        // bin, and its level is held.
        const float position = f / binHz;
        const int j = juce::jlimit (0, lastBin, (int) std::floor (position));
        const float t = juce::jlimit (0.0f, 1.0f, position - (float) j);
        const float a = primary[(size_t) j];
        const float b = primary[(size_t) std::min (j + 1, lastBin)];
        out[(size_t) i] = a + (b - a) * t;
    }
}

} // namespace orvanta
