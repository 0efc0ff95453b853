#pragma once

#include "engine/AudioSinks.h"
#include "ui/HintManager.h"
#include "views/OscilloscopeControls.h"
#include "views/OscilloscopeMath.h"
#include "views/ScopeBlockPlacer.h"
#include "views/ScopeBlockQueue.h"
#include "views/ScopeEnvelopePainter.h"
#include "views/ScopeTrace.h"
#include "visualizers/AudioVisualizerBase.h"
#include "visualizers/SpectralCentroidAnalyzer.h"
#include "visualizers/StereoSampleFifo.h"

#include <array>
#include <atomic>
#include <limits>
#include <optional>
#include <vector>

namespace orvanta
{

/** The oscilloscope: the two components of the channel mode as amplitude
    traces over a window of a musical division of the host tempo ("1/16" to
    "8bar"), with the comparison signal (the ghost) as a third, desaturated trace.

    While the host plays, each sample lands at the position its beat phase gives
    it, so the window always starts on the division's grid (moved by the user's
    time offset); when the host stops after playing the picture holds; with no
    transport at all (the standalone program) the trace rolls like a sweep.

    Audio arrives on the audio thread through the base's FIFO and the ghost FIFO,
    and beside them a record of every block with the host position at its end,
    so each sample is placed where the host played it: a loop, a jump, a stop
    or a block longer than the window is told apart from playing on, not
    guessed from the phase a tick happens to see. Everything else runs on the
    message thread. The traces are kept in an image at physical resolution that
    each tick extends only by the columns it wrote. */
class OscilloscopeView : public AudioVisualizerBase,
                         public IAudioDataSink,
                         public IGhostDataSink,
                         public IOscilloscopeControls
{
public:
    /** Both sample FIFOs take a host block of 8192 samples on top of what
        arrives while the message thread stalls for half a second at 192 kHz. */
    static constexpr int kFifoCapacity = 1 << 17;
    /** Block records (input and ghost) the queue holds: enough for blocks of
        a few samples between ticks, and for ordinary blocks through a stall. */
    static constexpr int kBlockQueueCapacity = 1 << 15;
    static constexpr int kHistorySize = 1 << 20;
    static constexpr int kNumDivisions = 8;
    static constexpr double kMinBpm = 20.0;
    static constexpr double kOffsetRangeBeats = 32.0;
    static constexpr float kMinVerticalScale = 0.1f;
    static constexpr float kMaxVerticalScale = 5.0f;
    static constexpr float kMaxBrightness = 2.0f;
    static constexpr float kMinZoom = 1.0f;
    static constexpr float kMaxZoom = 32.0f;
    /** Positions that share one centroid measurement. */
    static constexpr int kHueBlock = 512;
    /** Centroid blocks one tick may measure: switching the colouring on or
        moving the offset of an "8bar" window asks for thousands, which are then
        spread over the following ticks. */
    static constexpr int kMaxHueBlocksPerTick = 8;
    /** A hue not measured yet: such bars take the trace's own colour. */
    static constexpr float kNoHue = -1.0f;

    OscilloscopeView();
    ~OscilloscopeView() override;

    //==============================================================================
    // Audio side: audio thread (the rate also from the preparing thread).
    void pushSamples (const juce::AudioBuffer<float>& buffer) override;
    void setSampleRate (double rate) override;
    /** Publishes the record of the block just pushed, with this position. */
    void setTransportInfo (double ppqAtBlockEnd, bool isPlaying, double loopLengthPpq, double loopStartPpq) override;
    void pushGhostSamples (const juce::AudioBuffer<float>& buffer) override;

    //==============================================================================
    // IVisualizerControls
    void setPrimaryVisible (bool visible) override;
    void setSecondaryVisible (bool visible) override;
    void setGhostVisible (bool visible) override;
    /** Only stores the flag: the picture stays as it is. */
    void setFrozen (bool shouldFreeze) override { frozen = shouldFreeze; }
    bool isFrozen() const override { return frozen; }
    void setChannelMode (int mode) override;
    void setGhostActive (bool active) override;

    // IOscilloscopeControls
    void setVerticalScale (float scale) override;
    void setTimeDivision (int index) override;
    float getWindowLengthMs() const override { return windowLengthMs; }
    void setTimeOffset (double beats) override;
    double getTimeOffset() const override { return timeOffsetBeats; }
    void setBpm (double newBpm) override;
    void setSpectralColoring (bool enabled) override;
    bool isSpectralColoring() const override { return spectralColoring; }
    void setSplitView (bool enabled) override;
    bool isSplitView() const override { return splitView; }
    void setDbCursorEnabled (bool enabled) override;
    bool isDbCursorEnabled() const override { return dbCursorEnabled; }
    void setBrightness (float newBrightness) override;
    float getBrightness() const override { return brightness; }

    //==============================================================================
    // What the editor and the preferences drive directly.

    /** The two trace colours (the editor copies the spectrum's mid and side
        colours here); redraws the traces. */
    void setTraceColours (juce::Colour primary, juce::Colour secondary);
    juce::Colour getPrimaryColour() const noexcept { return primaryColour; }
    juce::Colour getSecondaryColour() const noexcept { return secondaryColour; }
    /** Takes the theme's ghost, background, grid and label colours; called after
        a theme or text-scale change. */
    void refreshThemeColours();
    /** Reads the trace order from the spectrum's "curveDrawOrder" setting: its
        0 (ghost), 1 (primary) and 2 (secondary) entries in their order when there
        are exactly three, else {0, 1, 2}. */
    void loadDrawOrder();
    /** The order of `drawOrder` from a stored text, as loadDrawOrder reads it. */
    static std::vector<int> parseDrawOrder (const juce::String& text);
    /** The two lines of the dB cursor readout for an amplitude: "+2.5 dB" or
        "-inf dB", then the amplitude with three decimals. */
    static juce::StringArray formatDbReadout (float value);
    /** The amplitude under the dB cursor: its height over the centre of its
        trace area, in units of the vertical scale. */
    float getDbCursorValue() const noexcept;
    /** "0ms", "125ms", "1.5s": the time label text of a value in milliseconds. */
    static juce::String formatScopeTime (float ms);

    /** Trace layers first drawn first: 0 ghost, 1 primary, 2 secondary. The
        owner may replace it, then set tracesDirty and repaint. */
    std::vector<int> drawOrder { 0, 1, 2 };
    /** The trace image is rendered again in full before it is next drawn. */
    bool tracesDirty = true;
    /** Not owned; set by the editor after construction for the hover help. */
    HintManager* hintManager = nullptr;

    //==============================================================================
    // Read-only views of the state, for the editor's display-state capture,
    // tests and benchmarks.
    int getTimeDivision() const noexcept { return timeDivision; }
    float getVerticalScale() const noexcept { return verticalScale; }
    double getBpm() const noexcept { return bpm; }
    int getChannelMode() const noexcept { return channelMode; }
    float getZoom() const noexcept { return zoom; }
    float getScroll() const noexcept { return scroll; }
    juce::Rectangle<float> getPlotBounds() const noexcept { return plotBounds; }
    bool isDbCursorVisible() const noexcept { return dbCursorVisible; }
    int getTraceLength() const noexcept { return traceLength; }
    int getWritePosition() const noexcept { return writePosition; }
    int getRenderedExtent() const noexcept { return renderedExtent; }
    bool isHolding() const noexcept { return holding; }
    const std::vector<float>& getPrimaryTrace() const noexcept { return primaryTrace.samples(); }
    const std::vector<float>& getSecondaryTrace() const noexcept { return secondaryTrace.samples(); }
    const std::vector<float>& getGhostPrimaryTrace() const noexcept { return ghostPrimaryTrace.samples(); }
    const std::vector<float>& getGhostSecondaryTrace() const noexcept { return ghostSecondaryTrace.samples(); }
    const std::vector<float>& getPrimaryHue() const noexcept { return primaryHue; }
    const std::vector<float>& getSecondaryHue() const noexcept { return secondaryHue; }
    const ScopeSplitState& getSplitState() const noexcept { return splitState; }
    const ScopeSplitState& getGhostSplitState() const noexcept { return ghostSplitState; }
    int getGhostPendingSamples() const noexcept { return ghostFifo.getNumPending(); }
    int getPendingBlockRecords() const noexcept { return blocks.getNumPending(); }
    const juce::Image& getTraceImage() const noexcept { return traceImage; }
    /** How many trace-image columns were drawn so far; columns drawn again
        from unchanged samples (a silence's flat line) are not drawn. */
    int getDrawnColumnCount() const noexcept { return drawnColumnCount; }

    /** Pos s0 (inclusive) to s1 (exclusive) of the part of the window on screen. */
    struct VisibleRange
    {
        int s0 = 0;
        int s1 = 0;
    };
    VisibleRange getVisibleRange() const noexcept;
    /** The scroll bar's track and thumb; empty when there is no scroll bar. */
    juce::Rectangle<float> getScrollbarTrack() const noexcept;
    juce::Rectangle<float> getScrollbarThumb() const noexcept;

    //==============================================================================
    // juce::Component
    void mouseMove (const juce::MouseEvent& e) override;
    void mouseEnter (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void mouseDoubleClick (const juce::MouseEvent& e) override;
    void mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel) override;
    void modifierKeysChanged (const juce::ModifierKeys& modifiers) override;
    void resized() override;

    // AudioVisualizerBase
    void paintContent (juce::Graphics& g) override;
    void processNewSamples (int numNew) override;
    void sampleRateChanged() override;

private:
    /** Centre and half height of a trace area. */
    struct Area
    {
        float centre = 0.0f;
        float half = 0.0f;
    };
    /** A pos range whose columns must be rendered again. */
    struct PosRange
    {
        int from = 0;
        int to = 0;
    };

    // Acquisition (OscilloscopeView.cpp)
    void updateWindowLength();
    void clearCapture();
    void resizeTraces (int n);
    /** Where host positions fall in the window (beyond the trace when the
        window is cut to the history). */
    ScopePhaseGrid phaseGrid() const noexcept;
    void writeSamples (int startPos, int count, int historyIndex);
    void writeGhostSamples (int startPos, int count, int ghostIndex);
    /** Pos spans a tick wrote, in the order written; a few at most, so they
        live in place and never allocate. */
    struct SpanList
    {
        static constexpr int kCapacity = 16;
        std::array<PosRange, kCapacity> items {};
        int count = 0;

        /** Adds [from, to): extends the last span it touches, is dropped when
            a span holds it already, or widens the last span when full. */
        void add (int from, int to) noexcept;
        bool covers (PosRange range) const noexcept;
        void clear() noexcept { count = 0; }
    };
    /** Takes the block records whose samples have arrived, in order, and
        writes the samples of the blocks the host played where it played them.
        Returns whether the host loop's pos changed. */
    bool takeBlockRecords (int n);
    void placeInputBlock (const ScopeBlockPlacement& placement, const ScopeBlockRecord& record, int n);
    void placeGhostBlock (const ScopeBlockRecord& ghost, int n);
    /** Where one signal's placed samples go: its history, its traces and how
        far they were written. */
    struct PlacedLane
    {
        const StereoSampleFifo& source;
        /** Samples taken from the source so far, and the oldest its history holds. */
        juce::int64 received, oldest;
        ScopeSplitState& split;
        ScopeTrace& primary;
        ScopeTrace& secondary;
        int& writePosition;
        bool& follows;
        /** The host position of the last sample written. */
        double& lastPpq;
        SpanList& spans;
        /** The input's phase going back starts a new pass; the ghost follows it. */
        bool marksPasses;
    };
    /** Writes `count` samples of the source's stream from `first` on at the
        phases the placement gives them. */
    void writePlacedSamples (const ScopeBlockPlacement& placement, juce::int64 first, int count, PlacedLane& lane,
                             int n);
    /** Drops every pending record and ghost sample (frozen or hidden): the
        next block the view takes starts afresh. */
    void dropPendingBlocks();
    /** Hues, rendering and the host loop after a tempo-locked tick's writes. */
    bool finishTempoLockedTick (int n, bool loopChanged);
    /** How far a host position may stray and still be jitter: samples. */
    int jitterSamples() const noexcept;
    bool captureRolling (int n, int numNew);
    /** Measures the hue of [b0, b1) from the first `count` values. */
    void computeHueBlock (int b0, int b1, int count);
    /** Measures the current pass up to `end` within the tick's budget of
        blocks (`used` counts them); what the budget leaves goes to the backlog.
        Returns the range measured. */
    PosRange advancePass (int end, int& used);
    /** Measures the backlog with what is left of the budget; returns the range
        measured. */
    PosRange advanceBacklog (int& used, int count);
    void addToHueBacklog (int from, int to);
    /** Renders the columns of `measured` again unless `written` (rendered in
        this tick anyway) covers them; true when some hue was measured. */
    bool renderMeasuredHues (PosRange measured, PosRange written);
    void rotateCapture (int d);

    // Drawing (OscilloscopeDrawing.cpp)
    void rebuildGrid();
    void drawAmplitudeGrid (juce::Graphics& g, float centre, float half, bool detailed);
    /** A label centred on y, moved as little as needed to lie within `rows`. */
    void drawAmplitudeLabel (juce::Graphics& g, float value, float y,
                             juce::Range<float> rows = { std::numeric_limits<float>::lowest(),
                                                         std::numeric_limits<float>::max() });
    /** The trace image's columns c0 (inclusive) to c1 (exclusive) that pos
        fromPos to toPos fall in, with the visible range and k pos per column. */
    struct TraceColumns
    {
        VisibleRange range;
        float k = 0.0f;
        int c0 = 0;
        int c1 = 0;
    };
    /** False when there is nothing to touch: no trace image, an empty or
        one-pos window, or no column in the span. A span that ends inside a
        column takes that column when roundEndUp is set, leaves it otherwise. */
    bool findTraceColumns (int fromPos, int toPos, bool roundEndUp, TraceColumns& out) const;
    void renderTraces (int fromPos, int toPos);
    /** The column of the `count`th vertex (a column that holds a pos) to the
        right of column c, or to its left for a negative count; the image's
        first or last column when there are fewer. */
    int posColumnAway (const TraceColumns& columns, int c, int count) const;
    /** Clears columns [c0, c1) and draws them from a path over the columns
        of `path`, the envelopes taking pos up to toPos. */
    void drawColumns (const TraceColumns& path, int c0, int c1, int toPos);
    /** A span of trace-image columns, [from, to). */
    struct ColumnSpan
    {
        int from = 0;
        int to = 0;
    };
    /** Takes down what the span's columns would be drawn from; returns the
        columns from the first to the last one whose inputs differ from what
        it shows already, empty when every one would come out the same. */
    ColumnSpan recordColumnInputs (const TraceColumns& span, int toPos);
    /** Every column is to be drawn again (the image was cleared). */
    void forgetDrawnColumns (int c0, int c1);
    void drawEnvelope (juce::Graphics& g, const ScopeTrace& values, Area area, juce::Colour colour,
                       float alphaFactor, int c0, int c1, int toPos, float k, VisibleRange range);
    void drawSpectralBars (juce::Graphics& g, const ScopeTrace& values, const std::vector<float>& hues,
                           Area area, int c0, int c1, bool isPrimary, float k, VisibleRange range);
    void clearTraceColumns (int fromPos, int toPos);
    void clearOutsideLoop();
    void drawDbReadout (juce::Graphics& g);
    bool isDbReadoutShown() const noexcept;
    /** The readout's box for its two lines in its font. */
    juce::Rectangle<float> dbReadoutBox (const juce::StringArray& lines, const juce::Font& font) const;
    void ensureTraceImage();
    /** Notes trace-image columns [c0, c1) that a tick changed. */
    void noteChangedColumns (int c0, int c1);
    /** The area of the view that shows trace-image columns [c0, c1), widened
        by what resampling the image onto the screen may reach. */
    juce::Rectangle<int> areaOfColumns (int c0, int c1) const;
    /** Where the write head stands within the plot (0 at its left edge), or
        nothing while no head is drawn. */
    std::optional<float> writeHeadX() const noexcept;
    /** The area the write head and the fade ahead of it cover; empty while no
        head is drawn. */
    juce::Rectangle<int> writeHeadArea() const;
    /** Repaints what a tick changed: the trace columns it rendered or cleared,
        and the write head where it stood before the tick and where it stands. */
    void repaintTickChanges (juce::Rectangle<int> headBefore);
    Area primaryArea (float height) const noexcept;
    Area secondaryArea (float height) const noexcept;
    float traceAlpha (float alphaFactor) const noexcept;

    // Gestures (OscilloscopeGestures.cpp)
    void updateDbCursor (juce::Point<float> p);
    void postHint (bool altDown);
    float clampedScroll() const noexcept;
    void scrollChanged();

    //==============================================================================
    double bpm = 120.0;
    int timeDivision = 2;
    float windowLengthMs = 500.0f;
    double timeOffsetBeats = 0.0;
    float verticalScale = 0.75f;
    bool spectralColoring = false;
    bool splitView = false;
    bool dbCursorEnabled = true;
    bool dbCursorVisible = false;
    juce::Point<float> dbCursorPosition;
    float brightness = 1.0f;
    int channelMode = 0;
    bool frozen = false;
    bool primaryVisible = true, secondaryVisible = true, ghostVisible = false;
    bool ghostActive = false;
    juce::Colour primaryColour, secondaryColour;
    juce::Colour ghostBaseColour, backgroundColour, gridColour, labelColour;
    ScopeTrace primaryTrace, secondaryTrace;
    int traceLength = 0;
    StereoSampleFifo ghostFifo { kFifoCapacity, kHistorySize };
    ScopeTrace ghostPrimaryTrace, ghostSecondaryTrace;
    ScopeSplitState ghostSplitState;
    juce::Image gridImage, traceImage;
    juce::Rectangle<float> plotBounds;
    /** The transport of the newest block record taken (its position places
        that block only, so it is not kept). */
    bool hostPlaying = false;
    double hostLoopLength = 0.0, hostLoopStart = 0.0;
    bool wasPlaying = false;
    bool holding = false;
    SpectralCentroidAnalyzer centroidAnalyzer;
    std::vector<float> primaryHue, secondaryHue;
    int hueProgress = 0;
    /** Pos [hueBacklogFrom, hueBacklogTo) hold hues that are stale or missing
        (colouring switched on, offset moved) and are measured again tick by tick. */
    int hueBacklogFrom = 0, hueBacklogTo = 0;
    int writePosition = 0;
    int renderedExtent = 0;
    int loopStartPosition = 0;
    int loopLengthSamples = 0;
    ScopeSplitState splitState;
    float zoom = 1.0f;
    float scroll = 0.0f;
    bool panning = false;
    float panStartScroll = 0.0f;
    int panStartX = 0;
    bool offsetSliding = false;
    double slideStartOffset = 0.0;
    int slideStartX = 0;
    bool scrollbarDragging = false;
    float scrollbarStartScroll = 0.0f;
    float scrollbarStartX = 0.0f;
    float gridPixelScale = 0.0f;
    juce::Point<float> gridPixelOffset;
    HintManager::Handle hintHandle;
    /** Scratch of drawEnvelope, kept between calls so a tick does not allocate it. */
    std::vector<ScopeEnvelopeColumn> columns;
    /** The trace-image columns the current tick rendered or cleared. */
    std::vector<ColumnSpan> changedColumns;
    /** What one trace-image column was last drawn from: which traces it
        shows (primary, secondary, the ghost's two), their extremes over the
        pos the column draws, and the hues of the spectral bars. A column
        drawn from the same inputs again comes out the same, so a silence
        does not redraw its flat line. */
    struct ColumnInputs
    {
        std::array<float, 4> lowest {}, highest {};
        std::array<float, 2> hues {};
        unsigned shown = 0; // one bit per trace
        bool known = false;

        bool operator== (const ColumnInputs& other) const noexcept;
    };
    std::vector<ColumnInputs> drawnColumns;
    /** How many columns renderTraces drew so far (a diagnostic for tests). */
    int drawnColumnCount = 0;

    //==============================================================================
    // Where every block played.
    ScopeBlockQueue blocks { kBlockQueueCapacity };
    /** The rate of the blocks the audio thread sends now: the last one the
        processor prepared with. Each block record carries it. */
    std::atomic<double> blockRate { 0.0 };
    ScopeBlockPlacer placer;
    /** Samples the tick read from each FIFO so far (the ghost's discarded ones
        counted too), in the same count the block records use; ghost samples
        from ghostHistoryStart on are in the ghost history. */
    juce::int64 samplesReceived = 0, ghostReceived = 0, ghostHistoryStart = 0;
    /** The newest input block taken: where its ghost block is written. */
    struct TakenBlock
    {
        ScopeBlockPlacement placement;
        juce::int64 streamEnd = -1;
        int length = 0;
    } lastBlock;
    /** The next sample follows the last one written in the host's time, so a
        pos it skips (a host a hair faster than the view's tempo) takes it too. */
    bool inputFollows = false, ghostFollows = false;
    double inputLastPpq = 0.0, ghostLastPpq = 0.0;
    int ghostWritePosition = 0;
    /** What this tick wrote: input and ghost spans, and whether a new pass began. */
    SpanList inputSpans, ghostSpans;
    bool newPassThisTick = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OscilloscopeView)
};

} // namespace orvanta
