/*
 * Turns a main and a ghost audio stream into spectrum curves. When a tick brings audio,
 * processNewSamples takes it through a warm-up and a hop counter, the one engine analyses a window
 * per hop into the analysis arrays, the display arrays glide towards those, and paths are rebuilt
 * from the display arrays if something moved. Both signals share the window size, hop and range
 * but keep their own counters and arrays. Setters either refill the arrays at the floor or rebuild
 * the grid and then the paths, in that order because the paths use bin positions the grid rebuild
 * leaves.
 */
#include "visualizers/SpectrumAnalyzer.h"

#include "services/SettingsStore.h"
#include "ui/ThemePalette.h"
#include "visualizers/SpectrumDrawing.h"
#include "visualizers/SpectrumSettingsStore.h"

#include <algorithm>
#include <cmath>

namespace orvanta
{

namespace
{
// The sub-bass glow follows the level below 20 Hz between -20 dB (none) and -1 dB (full).
constexpr float kGlowBelowHz = 20.0f;
constexpr float kGlowFloorDb = -20.0f;
constexpr float kGlowRangeDb = 19.0f;
// Shares of the remaining distance to the target covered per update, so the glow lights up within
// a few updates and fades over many.
constexpr float kGlowRise = 0.6f;
constexpr float kGlowFall = 0.05f;

constexpr juce::uint8 kGridAlpha = 0x80;
constexpr float kDefaultBrightness = 1.0f;

// The "FS" button in the plot's top-right corner.
constexpr float kFullscreenFontHeight = 14.0f;
constexpr int kFullscreenRightInset = 50;
constexpr int kFullscreenTop = 28;
constexpr int kFullscreenSize = 24;
/** Four corner brackets in a 12 x 12 box. */
constexpr const char* kFullscreenIcon =
    R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 12 12">)"
    R"(<path d="M0,3.5 L0,0 L3.5,0 M8.5,0 L12,0 L12,3.5 M0,8.5 L0,12 L3.5,12 M12,8.5 L12,12 L8.5,12" )"
    R"(fill="none" stroke="black" stroke-width="1.5" stroke-linecap="round" stroke-linejoin="round"/></svg>)";

// Has to run before juce::jlimit: a NaN fails both of its comparisons and would come out
// unchanged. An infinite value also becomes the fallback here and not the nearer limit.
float finiteOr (float value, float fallback) noexcept { return std::isfinite (value) ? value : fallback; }

void fill (std::array<std::vector<float>, 2>& arrays, int n, float value)
{
    for (auto& a : arrays)
        a.assign ((size_t) n, value);
}
} // namespace

//==============================================================================
void SpectrumAnalyzer::PeakHoldTraces::reset (int n, float floorDb)
{
    for (auto* set : { &primary, &ghost })
        for (auto& a : *set)
            a.assign ((size_t) std::max (0, n), floorDb);
}

namespace
{
// Keeps the larger value per bin and covers only the indices that exist in both arrays. The strict
// comparison means that an equal value reports no rise, and that a NaN in fresh is not taken over.
bool raise (std::vector<float>& held, const std::vector<float>& fresh, int n)
{
    bool rose = false;
    const int count = std::min ({ n, (int) held.size(), (int) fresh.size() });
    for (int i = 0; i < count; ++i)
    {
        if (fresh[(size_t) i] > held[(size_t) i])
        {
            held[(size_t) i] = fresh[(size_t) i];
            rose = true;
        }
    }
    return rose;
}

/** Both arrays of a pair raised; true when any value rose in either. */
bool raisePair (std::array<std::vector<float>, 2>& held, const std::vector<float>& a, const std::vector<float>& b,
                int n)
{
    // Two separate calls, because joining them directly with || would skip the second array
    // whenever the first one rose.
    const bool first = raise (held[0], a, n);
    const bool second = raise (held[1], b, n);
    return first || second;
}

/** Moves every shown value by factor of its distance to the newest analysis;
    true when any value moved. A value at rest stays bit for bit, so a trace
    that reached its analysis (or the floor in silence) reports no change. */
bool moveToward (std::array<std::vector<float>, 2>& display, const std::array<std::vector<float>, 2>& analysis,
                 float factor)
{
    bool moved = false;
    for (size_t c = 0; c < 2; ++c)
    {
        const size_t n = std::min (display[c].size(), analysis[c].size());
        for (size_t i = 0; i < n; ++i)
        {
            const float before = display[c][i];
            // With before at -100, the analysis at -20 and a factor of 0.25 the value becomes -80,
            // and on the next call -65. The steps shrink with the distance.
            const float after = before + (analysis[c][i] - before) * factor;
            moved = moved || after != before;
            display[c][i] = after;
        }
    }
    return moved;
}

/** Copies the first analysis after a reset; true when that changed anything. */
bool takeFirstFrame (std::array<std::vector<float>, 2>& display, const std::array<std::vector<float>, 2>& analysis)
{
    // Compared before the copy, since afterwards the two are equal. The copy also takes over the
    // array lengths.
    const bool changed = display != analysis;
    display = analysis;
    return changed;
}
} // namespace

bool SpectrumAnalyzer::PeakHoldTraces::updatePrimary (const std::vector<float>& a, const std::vector<float>& b, int n)
{
    return raisePair (primary, a, b, n);
}

bool SpectrumAnalyzer::PeakHoldTraces::updateGhost (const std::vector<float>& a, const std::vector<float>& b, int n)
{
    return raisePair (ghost, a, b, n);
}

//==============================================================================
SpectrumAnalyzer::GhostAnalysis::GhostAnalysis() : fifo (kFifoCapacity, 1) {}

// Here n is the window length in samples, not the number of bins, which is n / 2 + 1. The full
// warm-up makes the next ghost analysis wait for n new samples, so it covers nothing from before
// the reset.
void SpectrumAnalyzer::GhostAnalysis::reset (int n, float floorDb)
{
    // The ring holds a whole window plus everything one tick can bring, so every
    // window analysed within a tick is contiguous audio.
    fifo.setHistorySize (n + fifo.getCapacity());
    hopCounter = 0;
    warmupRemaining = n;
    fill (analysisDb, n / 2 + 1, floorDb);
    fill (displayDb, n / 2 + 1, floorDb);
    firstFrame = true;
}

bool SpectrumAnalyzer::GhostAnalysis::updateDisplay (float factor, bool analysed)
{
    // The first analysis after a reset is shown at once instead of gliding up from the floor.
    // Before it arrives both arrays stand at the floor, so the glide below finds nothing to move.
    if (analysed && firstFrame)
    {
        firstFrame = false;
        return takeFirstFrame (displayDb, analysisDb);
    }

    return moveToward (displayDb, analysisDb, factor);
}

//==============================================================================
SpectrumAnalyzer::SpectrumAnalyzer()
    : AudioVisualizerBase (kFifoCapacity, kInitialHistorySize),
      fullscreenButton ("FS", ThemePalette::accent, kFullscreenFontHeight)
{
    const auto& presets = referenceLinePresets();
    for (size_t i = 0; i < presets.size(); ++i)
        referenceLines[i] = presets[i];
    // Slots past the presets get defaults too, although referenceLineCount keeps them out of use
    // for now.
    for (int i = (int) presets.size(); i < kMaxReferenceLines; ++i)
        referenceLines[(size_t) i] = makeDefaultReferenceLine (i);
    referenceLineCount = (int) presets.size();

    refreshThemeColours();

    // The engine starts with the view's channel mode, tilt and decay; the order
    // prepares its tilt gains.
    setFftOrder (SpectrumEngine::kDefaultOrder);
    setOpaque (true);

    curveDrawOrder.onChange = [this] { markDirtyAndRepaint(); };
    curveDrawOrder.load();

    setUpFullscreenButton();
}

void SpectrumAnalyzer::setUpFullscreenButton()
{
    fullscreenButton.setIcon (kFullscreenIcon);
    fullscreenButton.outlined = true;
    // JUCE flips the toggle state before it calls onClick, so the handler below passes on the new
    // state, not the old one.
    fullscreenButton.setClickingTogglesState (true);
    fullscreenButton.repaint();
    fullscreenButton.onClick = [this]
    {
        if (onFullscreenToggled != nullptr)
            onFullscreenToggled (fullscreenButton.getToggleState());
    };
    addAndMakeVisible (fullscreenButton);
}

juce::Rectangle<float> SpectrumAnalyzer::pianoStripBounds() const
{
    if (! pianoKeyboardEnabled)
        return {};
    return { plotArea.getX(), plotArea.getBottom(), plotArea.getWidth(), spectrum::kPianoStripHeight };
}

juce::Rectangle<int> SpectrumAnalyzer::hoverRepaintArea() const
{
    auto area = plotArea;
    // The strip lies directly under the plot and so outside plotArea. Without the union, hover
    // drawing over the keys would fall outside the area returned here.
    if (pianoKeyboardEnabled && plotArea.getWidth() > 0.0f)
        area = area.getUnion (pianoStripBounds());
    return area.toNearestInt();
}

SpectrumAnalyzer::~SpectrumAnalyzer()
{
    // No tick may reach processNewSamples once this part of the object is gone.
    stopTimer();
}

//==============================================================================
void SpectrumAnalyzer::pushSamples (const juce::AudioBuffer<float>& buffer)
{
    AudioVisualizerBase::pushSamples (buffer);
}

void SpectrumAnalyzer::setSampleRate (double rate)
{
    AudioVisualizerBase::setSampleRate (rate);
}

void SpectrumAnalyzer::pushGhostSamples (const juce::AudioBuffer<float>& buffer)
{
    // The samples wait in the ghost's own FIFO until processNewSamples reads them into its ring,
    // which happens on a tick that also brought main audio past its warm-up.
    ghost.fifo.push (buffer);
}

//==============================================================================
void SpectrumAnalyzer::setFftOrder (int order)
{
    // Orders outside 8..16 (a damaged settings file) are clamped: the FIFOs are
    // allocated for two windows of order 16.
    fftOrder = juce::jlimit (SpectrumEngine::kMinOrder, SpectrumEngine::kMaxOrder, order);
    // Order 12 gives 4096 points and 2049 bins, DC and Nyquist included; with an overlap of 4 the
    // hop is 1024 samples. These values come first because the ring length, the arrays and the
    // warm-up below are sized from them.
    fftSize = 1 << fftOrder;
    numBins = fftSize / 2 + 1;
    hopSize = std::max (1, fftSize / overlapFactor);

    engine.setOrder (fftOrder, range.minDb);
    engine.setSampleRate (sampleRate);

    // A whole window plus everything one tick can bring (the FIFO's capacity), so
    // that every window analysed within a tick is contiguous audio.
    setHistorySize (fftSize + fifo.getCapacity());
    hopCounter = 0;
    warmupRemaining = fftSize;

    fill (analysisDb, numBins, range.minDb);
    fill (displayDb, numBins, range.minDb);
    fill (restCheck, numBins, range.minDb);
    firstFrame = true;
    // A resting flag vouches that the output arrays hold the engine's settled answer to silence.
    // The arrays have just been refilled, so the flags must go with them.
    silentRest = {};

    ghost.reset (fftSize, range.minDb);
    peakHold.reset (numBins, range.minDb);
    // The old size's traces would stay drawn through the whole warm-up.
    clearTracePaths();

    // Pending audio is dropped from the consumer side; the capacity stays.
    fifo.discardPending();
    ghost.fifo.discardPending();

    // The grid rebuild ends with the bin positions of the new size.
    if (plotArea.getWidth() > 0.0f)
        rebuildGridImage();

    curveImageDirty = true;
    repaint();
}

void SpectrumAnalyzer::setOverlapFactor (int factor)
{
    overlapFactor = juce::jlimit (kMinOverlap, kMaxOverlap, factor);
    // Restarts the main count, so the next analysis is a whole new hop away. The ghost's count
    // runs on; if it already exceeds a shorter hop, the ghost analyses with its next sample.
    hopCounter = 0;
    hopSize = std::max (1, fftSize / overlapFactor);
}

void SpectrumAnalyzer::setSmoothingMode (int mode)
{
    engine.setSmoothingMode (mode);
    // An unknown mode keeps the smoothing in effect, and so does the getter.
    smoothingMode = engine.getSmoothingMode();
    markDirtyAndRepaint();
}

void SpectrumAnalyzer::setCurveDecay (float decay)
{
    curveDecay = juce::jlimit (0.0f, 1.0f, finiteOr (decay, SpectrumEngine::kDefaultDecay));
    // The view keeps its own copy, but the engine's is the one SilentRest compares, so a changed
    // decay also ends a rest.
    engine.decay = curveDecay;
}

void SpectrumAnalyzer::setSlopeDb (float dbPerOctave)
{
    slopeDbPerOctave = juce::jlimit (-kMaxSlope, kMaxSlope, finiteOr (dbPerOctave, 0.0f));
    // updateSlopeWeights takes no argument, so the slope has to be in the engine before the call.
    // The stored analyses keep the old tilt until the next window is analysed.
    engine.slopeDbPerOctave = slopeDbPerOctave;
    engine.updateSlopeWeights();
    markDirtyAndRepaint();
}

//==============================================================================
void SpectrumAnalyzer::processNewSamples (int numNew)
{
    if (frozen || ! isVisible())
    {
        // The main ring keeps filling, the ghost's skips what is dropped here:
        // its next window must not splice old audio onto new.
        if (ghost.fifo.getNumPending() > 0)
        {
            ghost.fifo.discardPending();
            ghost.warmupRemaining = fftSize;
        }
        return;
    }

    // The glide runs further down, so traces stand still on a tick without audio, and a pending
    // path rebuild waits as well.
    if (numNew <= 0)
        return;

    // Counts from 1 within the new samples. It stays 1 in normal running; passWarmup moves it only
    // on the tick in which the warm-up ends.
    int firstSample = 1;
    if (! passWarmup (warmupRemaining, numNew, firstSample, hopCounter))
        return; // the ghost input stays pending

    // The hover markers sit on the newest analysis at the hovered bin.
    const int markerBin = hoverBin();
    // Reads through references, so calling it before and after the analysis tells whether the
    // markers moved. A bin past the end reads 0 both times and so reports no change.
    const auto markerLevels = [&]
    {
        return std::array<float, 2> { markerBin < (int) analysisDb[0].size() ? analysisDb[0][(size_t) markerBin] : 0.0f,
                                      markerBin < (int) analysisDb[1].size() ? analysisDb[1][(size_t) markerBin] : 0.0f };
    };
    const auto markersBefore = markerLevels();

    const bool analysed = analyseNewSamples (fifo, numNew, firstSample, hopCounter, analysisDb, 0);

    // The ghost follows the same rule with its own count: its ring is emptied
    // at every reset, the main one only at a size change.
    const int numGhost = ghost.fifo.readIntoHistory();
    // This runs for a hidden ghost too, which keeps its analysis current for setGhostVisible to
    // show at once. During the warm-up the && stops before the analysis, and with no new ghost
    // samples the result is false.
    int firstGhostSample = 1;
    const bool ghostAnalysed =
        passWarmup (ghost.warmupRemaining, numGhost, firstGhostSample, ghost.hopCounter)
        && analyseNewSamples (ghost.fifo, numGhost, firstGhostSample, ghost.hopCounter, ghost.analysisDb, 1);

    // The analyses above have already run, so their counters and arrays stay current without a
    // plot. The glide, glow and paths are skipped, and tracePathsPending stays set for a later
    // tick.
    if (! plotHasSize())
        return;

    // Both are taken before updatePrimaryCurves changes the glow. The repaint below needs the old
    // area as well as the new one, or a shrinking glow would leave its edge on screen.
    const float glowBefore = subBassGlow;
    const auto glowAreaBefore = subBassGlowArea();

    const bool primaryChanged = updatePrimaryCurves (plotArea.getWidth(), plotArea.getHeight(), analysed);
    const bool ghostChanged =
        ghostVisible && updateGhostCurves (plotArea.getWidth(), plotArea.getHeight(), ghostAnalysed);
    // Cleared only after both updates, because each of them reads it; cleared in between, the
    // ghost's emptied paths would not be laid out again. A hidden ghost misses this round, which
    // is why setGhostVisible sets the flag anew.
    tracePathsPending = false;

    // Only what changed is repainted: the traces (the whole view), the glow
    // beneath them, the hover markers that sit on the newest analysis.
    if (primaryChanged || ghostChanged)
    {
        curveImageDirty = true;
        repaintRequested = true;
    }
    else
    {
        if (subBassGlow != glowBefore)
            if (const auto area = glowAreaBefore.getUnion (subBassGlowArea()); ! area.isEmpty())
                repaint (area);
        if (tooltipVisible && showTooltip && markerLevels() != markersBefore)
            repaintHoverOverlay();
    }
}

bool SpectrumAnalyzer::passWarmup (int& remaining, int numNew, int& firstSample, int& counter) const noexcept
{
    // The first analysis comes with the fftSize-th sample, when a whole window
    // exists, then one every hop.
    if (remaining <= 0)
        return true;
    // With 1000 samples remaining and 480 per tick, the wait drops to 520, then to 40. On the
    // third tick firstSample becomes 40 and the counter hopSize - 1, so the loop in
    // analyseNewSamples reaches a full hop exactly at sample 40 and analyses there.
    if (numNew < remaining)
    {
        remaining -= std::max (0, numNew);
        return false;
    }
    firstSample = remaining;
    remaining = 0;
    counter = hopSize - 1;
    return true;
}

// Records the settings under which silence settled. take and matches must cover the same fields:
// one missing from matches would let a stale result stand after that setting changed.
void SpectrumAnalyzer::SilentRest::take (const SpectrumEngine& e) noexcept
{
    channelMode = e.channelMode;
    order = e.getOrder();
    smoothingMode = e.getSmoothingMode();
    floorDb = e.floorDb;
    decay = e.decay;
    slope = e.slopeDbPerOctave;
    rate = e.getSampleRate();
}

bool SpectrumAnalyzer::SilentRest::matches (const SpectrumEngine& e) const noexcept
{
    // Any change of a setting the result depends on analyses again.
    return channelMode == e.channelMode && order == e.getOrder() && smoothingMode == e.getSmoothingMode()
           && floorDb == e.floorDb && decay == e.decay && slope == e.slopeDbPerOctave && rate == e.getSampleRate();
}

// The test is for exact zeros, so faint noise or a NaN counts as sound. Both channels are tested
// whatever the channel mode. In a ring of 10000 a 4096-sample window starting at 8000 is read as
// 2000 samples from there and 2096 from index 0. The ring must hold at least fftSize samples,
// which analyseNewSamples checks first.
bool SpectrumAnalyzer::windowIsSilent (const StereoSampleFifo& source, int start) const noexcept
{
    const int ringSize = source.getHistorySize();
    const float* left = source.getHistoryLeft();
    const float* right = source.getHistoryRight();
    // At most two runs, the second after the ring wraps.
    for (int done = 0, pos = start; done < fftSize;)
    {
        const int run = std::min (fftSize - done, ringSize - pos);
        for (int i = pos; i < pos + run; ++i)
            if (left[i] != 0.0f || right[i] != 0.0f)
                return false;
        done += run;
        pos = 0;
    }
    return true;
}

bool SpectrumAnalyzer::analyseNewSamples (const StereoSampleFifo& source, int numNew, int firstSample, int& counter,
                                          std::array<std::vector<float>, 2>& out, int signal)
{
    const int ringSize = source.getHistorySize();
    if (numNew <= 0 || ringSize < fftSize)
        return false;

    const int writePos = source.getHistoryWritePos();
    bool analysed = false;
    // k counts the new samples from 1, and writePos is taken as the slot after the newest. With a
    // ring of 10000, writePos 300, 480 new samples, k = 100 and 4096 points, the start comes to
    // -4176. C++ keeps the sign in %, so adding the ring size is what turns it into 5824.
    for (int k = firstSample; k <= numNew; ++k)
    {
        // The counter is the caller's and survives the tick, so windows stay one hop apart however
        // the audio is split into ticks. A long tick can analyse several windows, the later
        // results replacing the earlier ones in out.
        if (++counter < hopSize)
            continue;

        // The oldest of the fftSize samples that end with the k-th new one.
        const int start = ((writePos - numNew + k - fftSize) % ringSize + ringSize) % ringSize;
        auto& rest = silentRest[(size_t) signal];
        // Channel mode 2 is excluded, so there each due window is analysed, silent or not.
        const bool silent = engine.channelMode != 2 && windowIsSilent (source, start);
        // Silence alone is not enough to skip the engine, since its output may still be falling. A
        // signal rests once a silent window has left both output arrays exactly as restCheck saved
        // them, and it leaves the rest as soon as a window holds sound or a setting differs.
        if (! (silent && rest.resting && rest.matches (engine)))
        {
            if (silent)
                restCheck = out;
            engine.analyse (source.getHistoryLeft(), source.getHistoryRight(), ringSize, start, out[0], out[1], signal);
            rest.resting = silent && out == restCheck;
            if (rest.resting)
                rest.take (engine);
        }
        // A skipped window counts as analysed too: out already holds its result, and the glow goes
        // on fading only while analyses are reported.
        counter = 0;
        analysed = true;
        if (signal == 0)
            ++mainAnalyses;
        else
            ++ghostAnalyses;
    }
    return analysed;
}

std::pair<float, float> SpectrumAnalyzer::traceGeometry (int component, float h) const noexcept
{
    if (! splitView)
        return { h, 0.0f };
    // In split view a plot 300 high gives component 0 the upper 150 and component 1 a height of
    // 150 starting at offset 150. Otherwise both use the full height and lie over each other.
    return { h * 0.5f, component == 0 ? 0.0f : h * 0.5f };
}

void SpectrumAnalyzer::buildTracePair (std::array<juce::Path, 2>& paths, const std::array<std::vector<float>, 2>& values,
                                       float w, float h, bool closeToBottom)
{
    for (int c = 0; c < 2; ++c)
    {
        const auto [height, offset] = traceGeometry (c, h);
        buildCurvePath (paths[(size_t) c], values[(size_t) c], w, height, closeToBottom, offset);
    }
}

bool SpectrumAnalyzer::updatePrimaryCurves (float w, float h, bool analysed)
{
    bool moved = false;
    if (analysed && firstFrame)
    {
        moved = takeFirstFrame (displayDb, analysisDb);
        firstFrame = false;
    }

    // The call stands left of || so that it runs even when the first frame has already set moved.
    // Right after a first frame the arrays are equal and it changes nothing.
    moved = moveToward (displayDb, analysisDb, interpolationFactor()) || moved;

    // Paths rebuilt from unchanged arrays would be the same paths.
    bool changed = false;
    if (moved || tracePathsPending)
    {
        buildTracePair (curvePath, displayDb, w, h, true);
        changed = true;
    }

    if (! analysed)
        return changed;

    updateSubBassGlow();

    // Peaks are raised from the analysis and not from the gliding display values, which may not
    // have reached a short peak before it is gone.
    if (peakHold.enabled && peakHold.updatePrimary (analysisDb[0], analysisDb[1], numBins))
    {
        rebuildPeakPaths (w, h);
        changed = true;
    }
    return changed;
}

bool SpectrumAnalyzer::updateGhostCurves (float w, float h, bool analysed)
{
    bool changed = false;
    // updateDisplay stands first so that the glide advances even when pending paths would force
    // the rebuild anyway.
    if (ghost.updateDisplay (interpolationFactor(), analysed) || tracePathsPending)
    {
        buildTracePair (ghost.path, ghost.displayDb, w, h, true);
        changed = true;
    }

    if (analysed && peakHold.enabled && peakHold.updateGhost (ghost.analysisDb[0], ghost.analysisDb[1], numBins))
    {
        rebuildGhostPeakPaths (w, h);
        changed = true;
    }
    return changed;
}

void SpectrumAnalyzer::updateSubBassGlow()
{
    const double binHz = sampleRate > 0.0 ? sampleRate / (double) fftSize : 1.0;
    // At 48000 Hz and 4096 points a bin is about 11.7 Hz wide; 20 / 11.7 rounds up to 2, so bins 0
    // to 2 are searched. Rounding up takes in the first bin at or above the limit.
    const int m = (int) std::ceil (kGlowBelowHz / binHz);
    const auto& spectrum = analysisDb[0];
    const int top = m > 0 ? std::min (m, (int) spectrum.size() - 1) : 1;

    float peak = kGlowFloorDb;
    for (int i = 0; i <= top && i < (int) spectrum.size(); ++i)
        peak = std::max (peak, spectrum[(size_t) i]);

    // A peak of -10.5 dB gives 9.5 / 19 = 0.5. From 0 the glow then goes to 0.3 in one update;
    // from 0.5 towards 0 it falls only to 0.475.
    const float target = juce::jlimit (0.0f, 1.0f, (peak - kGlowFloorDb) / kGlowRangeDb);
    subBassGlow += (target - subBassGlow) * (target > subBassGlow ? kGlowRise : kGlowFall);
}

// Takes both signals back to the floor without changing sizes. The main warm-up is left alone, so
// the main curve returns with its next hop, while the ghost first has to collect a whole new
// window.
void SpectrumAnalyzer::resetTraces()
{
    fill (analysisDb, numBins, range.minDb);
    fill (displayDb, numBins, range.minDb);
    engine.floorDb = range.minDb;
    firstFrame = true;
    silentRest = {};

    ghost.reset (fftSize, range.minDb);
    clearTracePaths();
    peakHold.reset (numBins, range.minDb);
    markDirtyAndRepaint();
}

void SpectrumAnalyzer::clearTracePaths()
{
    for (auto* paths : { &curvePath, &peakPath, &ghostPeakPath, &ghost.path })
        for (auto& p : *paths)
            p.clear();
    // The next tick with audio lays the traces out again from the arrays.
    tracePathsPending = true;
}

//==============================================================================
void SpectrumAnalyzer::sampleRateChanged()
{
    engine.setSampleRate (sampleRate);
    // With followNyquist the upper frequency moves with the rate, and updateFrequencyRange does
    // the rebuild. Otherwise the axis stays, but each bin now stands for another frequency, so the
    // positions and paths are still out of date.
    if (followNyquist)
    {
        updateFrequencyRange();
    }
    else if (plotArea.getWidth() > 0.0f)
    {
        rebuildGridImage();
        rebuildCurvePaths();
    }
    curveImageDirty = true;
}

void SpectrumAnalyzer::updateFrequencyRange()
{
    float top = followNyquist && sampleRate > 0.0 ? (float) (sampleRate * 0.5) : userMaxFrequency;
    top = std::isfinite (top) ? std::min (top, kMaxDisplayFrequency) : kDefaultMaxFrequency;

    // Keeps the axis at least 1 Hz wide: a minimum of 500 with a maximum of 200 gives 501. The
    // octave span is updated after that, once both ends are final.
    range.maxFreq = std::max (top, range.minFreq + 1.0f);
    range.updateOctaveSpan();

    rebuildGridImage();
    rebuildCurvePaths();
    repaint();
}

void SpectrumAnalyzer::computeBinPositions()
{
    const double binHz = sampleRate / (double) fftSize;
    // A rate or width that cannot be used leaves the earlier positions in binX. The negated
    // comparison also catches a NaN width.
    if (! std::isfinite (binHz) || binHz <= 0.0 || ! (plotArea.getWidth() > 0.0f))
        return;

    range.minFreq = userMinFrequency;
    range.updateOctaveSpan();
    SpectrumTracePaths::computeBinPositions (binX, numBins, sampleRate, fftSize, range, plotArea.getWidth());
}

float SpectrumAnalyzer::interpolationFactor() const noexcept
{
    return SpectrumTracePaths::interpolationFactor (interpolation, sampleRate, hopSize);
}

void SpectrumAnalyzer::buildCurvePath (juce::Path& path, const std::vector<float>& dB, float width, float height,
                                       bool closeToBottom, float yOffset)
{
    tracePaths.buildCurvePath (path, dB.data(), std::min (numBins, (int) dB.size()), binX, range, width, height,
                               closeToBottom, yOffset, curveSimplify);
}

// Uses the positions in binX as they stand, so after a change of size, rate or axis the grid must
// be rebuilt before this is called.
void SpectrumAnalyzer::rebuildCurvePaths()
{
    if (plotHasSize())
    {
        // From the stored arrays as they are: a frozen view keeps its traces.
        const float w = plotArea.getWidth();
        const float h = plotArea.getHeight();
        buildTracePair (curvePath, displayDb, w, h, true);
        if (ghostVisible)
            buildTracePair (ghost.path, ghost.displayDb, w, h, true);

        if (peakHold.enabled)
        {
            rebuildPeakPaths (w, h);
            rebuildGhostPeakPaths (w, h);
        }
    }
    curveImageDirty = true;
}

void SpectrumAnalyzer::refreshThemeColours()
{
    backgroundColour = ThemePalette::background;
    gridColour = ThemePalette::grid.withAlpha (kGridAlpha);
    labelColour = ThemePalette::textDim;
    midColour = ThemePalette::primary;
    sideColour = ThemePalette::secondary;
    refMidColour = ThemePalette::referenceMid;
    refSideColour = ThemePalette::referenceSide;
    audition.colour = ThemePalette::textBright;

    {
        // Runs after the theme defaults so that the trace colours it loads replace them; the other
        // way round the defaults would win. The inner block releases the store before the grid is
        // redrawn.
        auto access = SettingsStore::open();
        SpectrumSettingsStore::loadTraceColours (*access, *this, ThemePalette::theme);
    }

    rebuildGridImage();
    markDirtyAndRepaint();
}

void SpectrumAnalyzer::resized()
{
    rebuildGridImage();
    // A frozen or silent view gets no new analysis to re-lay its traces, so the
    // paths follow the new size here.
    rebuildCurvePaths();
    // Placed from the right edge: starting 50 pixels in and 24 wide, the button keeps 26 pixels
    // free beside it.
    fullscreenButton.setBounds (getWidth() - kFullscreenRightInset, kFullscreenTop, kFullscreenSize, kFullscreenSize);
}

void SpectrumAnalyzer::markDirtyAndRepaint()
{
    curveImageDirty = true;
    repaint();
}

//==============================================================================
void SpectrumAnalyzer::setPrimaryVisible (bool visible)
{
    primaryVisible = visible;
    markDirtyAndRepaint();
}

void SpectrumAnalyzer::setSecondaryVisible (bool visible)
{
    secondaryVisible = visible;
    markDirtyAndRepaint();
}

void SpectrumAnalyzer::setGhostVisible (bool visible)
{
    // Shown at its current level instead of gliding in; its paths were left
    // alone while it was hidden, so the next tick with audio lays them out.
    if (visible && ! ghostVisible)
    {
        ghost.displayDb = ghost.analysisDb;
        tracePathsPending = true;
    }
    ghostVisible = visible;
    markDirtyAndRepaint();
}

void SpectrumAnalyzer::setFrozen (bool shouldFreeze)
{
    frozen = shouldFreeze;
}

void SpectrumAnalyzer::setChannelMode (int mode)
{
    // Modes other than 1, 2 and 3 become 0. The reset that follows keeps levels of the old mode
    // from gliding into curves of the new one.
    channelMode = (mode == 1 || mode == 2 || mode == 3) ? mode : 0;
    engine.channelMode = channelMode;
    resetTraces();
}

void SpectrumAnalyzer::setGhostActive (bool active)
{
    ghostSourcePresent = active;
}

void SpectrumAnalyzer::setInfinitePeak (bool enabled)
{
    peakHold.enabled = enabled;
    // Runs when switching on and when switching off, so held peaks start at the floor and build up
    // from analyses made after the switch. The curves restart as well.
    resetTraces();
}

void SpectrumAnalyzer::triggerBandAudition (bool on, float centreHz, float q, bool reject)
{
    if (onBandAudition != nullptr)
        onBandAudition (on, centreHz, q, reject);
}

//==============================================================================
void SpectrumAnalyzer::setDbRange (float minDb, float maxDb)
{
    // Values that are no finite numbers count as the defaults, so they never
    // reach the engine's floor or the geometry.
    minDb = finiteOr (minDb, kDefaultMinDb);
    maxDb = finiteOr (maxDb, kDefaultMaxDb);
    range.minDb = minDb;
    // The engine shares the lower limit as its floor, and since SilentRest compares it, a resting
    // signal is analysed again after a change.
    engine.floorDb = minDb;
    // The range spans at least 1 dB, so later divisions by it cannot meet zero: -60 with -80 gives
    // a top of -59.
    range.maxDb = std::max (maxDb, minDb + 1.0f);
    rebuildGridImage();
    rebuildCurvePaths();
    repaint();
}

void SpectrumAnalyzer::setFrequencyRange (float minHz, float maxHz)
{
    // The user's limits are stored apart from range, because followNyquist can replace
    // range.maxFreq; switching it off brings this value back. The lower end is at least 1 Hz, as a
    // logarithmic axis cannot start at 0.
    userMaxFrequency = finiteOr (maxHz, kDefaultMaxFrequency);
    const float bottom = std::max (finiteOr (minHz, kDefaultMinFrequency), 1.0f);
    userMinFrequency = bottom;
    range.minFreq = bottom;
    updateFrequencyRange();
}

void SpectrumAnalyzer::setFollowNyquist (bool follow)
{
    if (follow == followNyquist)
        return;
    followNyquist = follow;
    updateFrequencyRange();
}

//==============================================================================
void SpectrumAnalyzer::setMidColour (juce::Colour colour)
{
    midColour = colour;
    markDirtyAndRepaint();
}

void SpectrumAnalyzer::setSideColour (juce::Colour colour)
{
    sideColour = colour;
    markDirtyAndRepaint();
}

void SpectrumAnalyzer::setRefMidColour (juce::Colour colour)
{
    refMidColour = colour;
    markDirtyAndRepaint();
}

void SpectrumAnalyzer::setRefSideColour (juce::Colour colour)
{
    refSideColour = colour;
    markDirtyAndRepaint();
}

//==============================================================================
void SpectrumAnalyzer::setFillMode (int mode)
{
    fillMode = mode;
    markDirtyAndRepaint();
}

void SpectrumAnalyzer::setHighDpiRendering (bool enabled)
{
    highDpiRendering = enabled;
    markDirtyAndRepaint();
}

void SpectrumAnalyzer::setShowTooltip (bool show)
{
    showTooltip = show;
    repaint();
}

void SpectrumAnalyzer::setCurveSimplify (bool enabled)
{
    curveSimplify = enabled;
    // The traces take the new form with the next tick that brings audio.
    tracePathsPending = true;
    markDirtyAndRepaint();
}

void SpectrumAnalyzer::setBrightness (float value)
{
    brightness = juce::jlimit (0.0f, kMaxBrightness, finiteOr (value, kDefaultBrightness));
    markDirtyAndRepaint();
}

void SpectrumAnalyzer::setFrequencyScale (int scale)
{
    // Values other than kLinear count as logarithmic, so an unknown number still gives a usable
    // axis.
    const auto stored = scale == (int) DisplayRange::kLinear ? DisplayRange::kLinear : DisplayRange::kLogarithmic;
    if (stored == range.frequencyScale)
        return;

    range.frequencyScale = stored;
    rebuildGridImage();
    rebuildCurvePaths();
    repaint();
}

void SpectrumAnalyzer::setSplitView (bool split)
{
    if (split == splitView)
        return;
    splitView = split;
    // The split halves the height of the traces and moves the second one down, so paths laid out
    // for the other view no longer fit.
    rebuildGridImage();
    rebuildCurvePaths();
    repaint();
}

//==============================================================================
void SpectrumAnalyzer::setLineCount (int count)
{
    if (count == referenceLineCount)
        return;

    // Limited after the comparison above, so a count beyond the maximum on a full list passes it,
    // changes no line and just repaints. Growing from 3 to 5 fills slots 3 and 4 with defaults;
    // shrinking puts defaults back into the slots it frees.
    count = juce::jlimit (0, kMaxReferenceLines, count);
    while (referenceLineCount < count)
    {
        referenceLines[(size_t) referenceLineCount] = makeDefaultReferenceLine (referenceLineCount);
        ++referenceLineCount;
    }
    while (referenceLineCount > count)
    {
        --referenceLineCount;
        referenceLines[(size_t) referenceLineCount] = makeDefaultReferenceLine (referenceLineCount);
    }
    markDirtyAndRepaint();
}

int SpectrumAnalyzer::addLine()
{
    // A full list returns -1 and stays unchanged; otherwise the result is the index of the new
    // line, for use with the other line methods.
    if (referenceLineCount >= kMaxReferenceLines)
        return -1;

    referenceLines[(size_t) referenceLineCount] = makeDefaultReferenceLine (referenceLineCount);
    ++referenceLineCount;
    markDirtyAndRepaint();
    return referenceLineCount - 1;
}

void SpectrumAnalyzer::removeLine (int index)
{
    if (! isValidLine (index))
        return;

    for (int i = index; i + 1 < referenceLineCount; ++i)
        referenceLines[(size_t) i] = referenceLines[(size_t) i + 1];
    --referenceLineCount;
    referenceLines[(size_t) referenceLineCount] = makeDefaultReferenceLine (referenceLineCount);
    markDirtyAndRepaint();
}

void SpectrumAnalyzer::setLineSlope (int index, float dbPerOctave)
{
    if (! isValidLine (index))
        return;
    referenceLines[(size_t) index].slopeDbPerOct = juce::jlimit (-kMaxLineSlope, kMaxLineSlope, finiteOr (dbPerOctave, 0.0f));
    markDirtyAndRepaint();
}

float SpectrumAnalyzer::getLineSlope (int index) const
{
    // An invalid index reads as 0, which is also a possible slope, so the result does not tell
    // whether the line exists.
    return isValidLine (index) ? referenceLines[(size_t) index].slopeDbPerOct : 0.0f;
}

void SpectrumAnalyzer::setLineEnabled (int index, bool enabled)
{
    if (! isValidLine (index))
        return;
    referenceLines[(size_t) index].enabled = enabled;
    markDirtyAndRepaint();
}

bool SpectrumAnalyzer::isLineEnabled (int index) const
{
    return isValidLine (index) && referenceLines[(size_t) index].enabled;
}

void SpectrumAnalyzer::setLineAnchorDb (int index, float anchorDb)
{
    if (! isValidLine (index))
        return;
    // A value that is not finite takes the anchor of a default-constructed ReferenceLine. Finite
    // values are stored without limits, unlike the slope.
    referenceLines[(size_t) index].anchorDb = finiteOr (anchorDb, ReferenceLine {}.anchorDb);
    markDirtyAndRepaint();
}

float SpectrumAnalyzer::getLineAnchorDb (int index) const
{
    return isValidLine (index) ? referenceLines[(size_t) index].anchorDb : 0.0f;
}

void SpectrumAnalyzer::setLineColour (int index, juce::Colour colour)
{
    if (! isValidLine (index))
        return;
    referenceLines[(size_t) index].colour = colour;
    markDirtyAndRepaint();
}

juce::Colour SpectrumAnalyzer::getLineColour (int index) const
{
    // Opaque mid grey in ARGB order, so an invalid index still gives a visible colour.
    static constexpr juce::uint32 kFallbackLineColour = 0xff808080;
    return isValidLine (index) ? referenceLines[(size_t) index].colour : juce::Colour (kFallbackLineColour);
}

void SpectrumAnalyzer::setLineLabel (int index, const juce::String& label)
{
    if (! isValidLine (index))
        return;
    referenceLines[(size_t) index].label = label;
    markDirtyAndRepaint();
}

juce::String SpectrumAnalyzer::getLineLabel (int index) const
{
    return isValidLine (index) ? referenceLines[(size_t) index].label : juce::String();
}

} // namespace orvanta
