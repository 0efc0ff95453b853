#pragma once

#include "engine/AudioSinks.h"
#include "ui/HintManager.h"
#include "ui/ToggleButton.h"
#include "visualizers/AuditionOverlay.h"
#include "visualizers/AudioVisualizerBase.h"
#include "visualizers/CurveDrawOrder.h"
#include "visualizers/DisplayRange.h"
#include "visualizers/HoverReadout.h"
#include "visualizers/SpectrumDisplaySettings.h"
#include "visualizers/SpectrumEngine.h"
#include "visualizers/SpectrumTracePaths.h"
#include "visualizers/StereoSampleFifo.h"
#include "visualizers/VisualizerControls.h"

#include <array>
#include <functional>
#include <vector>

namespace orvanta
{

/** The main view: a live spectrum of the two components of the channel mode, a
    trace of the comparison signal (the ghost) and an infinite peak hold.

    Audio reaches it on the audio thread through two lock-free FIFOs (the main
    signal through the base, the ghost through its own); every 16 ms tick on the
    message thread analyses what arrived, once per hop for each signal, moves the
    shown traces toward the newest analysis and rebuilds the trace paths. The
    rest of the program drives it only through its control and settings
    interfaces. */
class SpectrumAnalyzer : public AudioVisualizerBase,
                         public IAudioDataSink,
                         public IGhostDataSink,
                         public ISpectrumControls,
                         public ISpectrumDisplaySettings
{
public:
    /** Samples per channel allocated for each FIFO: two windows of the largest FFT. */
    static constexpr int kFifoCapacity = 2 << SpectrumEngine::kMaxOrder;
    static constexpr int kInitialHistorySize = 8192;
    static constexpr int kMinOverlap = 2;
    static constexpr int kMaxOverlap = 64;
    static constexpr float kMaxSlope = 9.0f;
    static constexpr float kMaxLineSlope = 12.0f;
    static constexpr float kMaxBrightness = 2.0f;
    static constexpr float kMaxDisplayFrequency = 400000.0f;
    static constexpr float kDefaultMinDb = -90.0f;
    static constexpr float kDefaultMaxDb = 3.0f;
    static constexpr float kDefaultMinFrequency = 20.0f;
    static constexpr float kDefaultMaxFrequency = 20000.0f;

    /** Infinite peak hold of the live and the ghost traces. */
    struct PeakHoldTraces
    {
        bool enabled = false;
        std::array<std::vector<float>, 2> primary;
        std::array<std::vector<float>, 2> ghost;

        void reset (int n, float floorDb);
        /** Raises the held values bin by bin; true when any rose. */
        bool updatePrimary (const std::vector<float>& a, const std::vector<float>& b, int n);
        bool updateGhost (const std::vector<float>& a, const std::vector<float>& b, int n);
    };

    /** The comparison signal: its own FIFO, ring, hop counter and traces. */
    struct GhostAnalysis
    {
        GhostAnalysis();

        /** Ring zeroed, a warm-up of n samples, hop counter 0, all four arrays
            n/2 + 1 copies of floorDb, first frame pending. Allocates. */
        void reset (int n, float floorDb);
        /** Copies the first analysis at once, then moves by factor per update;
            true when any shown value changed. */
        bool updateDisplay (float factor, bool analysed);

        StereoSampleFifo fifo;
        int hopCounter = 0;
        /** Samples still to arrive before the first analysis: the ring is emptied
            at every reset, and a window reaching back into the zeros would read
            low and then creep up through the ballistics. */
        int warmupRemaining = 0;
        std::array<std::vector<float>, 2> analysisDb;
        std::array<std::vector<float>, 2> displayDb;
        bool firstFrame = true;
        std::array<juce::Path, 2> path;
    };

    SpectrumAnalyzer();
    ~SpectrumAnalyzer() override;

    //==============================================================================
    // The audio side (audio thread / the processor's preparing thread).
    void pushSamples (const juce::AudioBuffer<float>& buffer) override;
    void setSampleRate (double rate) override;
    void setTransportInfo (double, bool, double, double) override {}
    void pushGhostSamples (const juce::AudioBuffer<float>& buffer) override;

    //==============================================================================
    // Callbacks the owner fills in; each is skipped while empty.
    std::function<void (bool on, float frequencyHz, float q)> onFrequencyAudition;
    std::function<void (bool on, float centreHz, float q, bool reject)> onBandAudition;
    std::function<void (bool)> onFullscreenToggled;
    /** After the view changed a persisted setting itself (the wheel zoom). */
    std::function<void()> onRangeChanged;

    /** Set by the owner after construction; the view posts its hover help there. */
    HintManager* hintManager = nullptr;

    /** The piano strip under the plot while it is shown, else empty. */
    juce::Rectangle<float> pianoStripBounds() const;
    /** The plot (and the piano strip when shown), rounded: where the hover
        readout can lie. Moving it repaints only what it covered and covers. */
    juce::Rectangle<int> hoverRepaintArea() const;
    ToggleButton& getFullscreenButton() noexcept { return fullscreenButton; }

    //==============================================================================
    // IVisualizerControls / ISpectrumControls
    void setPrimaryVisible (bool visible) override;
    void setSecondaryVisible (bool visible) override;
    void setGhostVisible (bool visible) override;
    void setFrozen (bool shouldFreeze) override;
    bool isFrozen() const override { return frozen; }
    void setChannelMode (int mode) override;
    void setGhostActive (bool active) override;
    void setInfinitePeak (bool enabled) override;
    bool isInfinitePeak() const override { return peakHold.enabled; }
    void triggerBandAudition (bool on, float centreHz, float q, bool reject) override;

    // IRangeSettings
    void setDbRange (float minDb, float maxDb) override;
    void setFrequencyRange (float minHz, float maxHz) override;
    float getMinDb() const override { return range.minDb; }
    float getMaxDb() const override { return range.maxDb; }
    float getMinFrequency() const override { return range.minFreq; }
    float getMaxFrequency() const override { return userMaxFrequency; }
    void setFollowNyquist (bool follow) override;
    bool getFollowNyquist() const override { return followNyquist; }
    float getDisplayMaxFrequency() const override { return range.maxFreq; }

    // IColorSettings
    void setMidColour (juce::Colour colour) override;
    void setSideColour (juce::Colour colour) override;
    void setRefMidColour (juce::Colour colour) override;
    void setRefSideColour (juce::Colour colour) override;
    juce::Colour getMidColour() const override { return midColour; }
    juce::Colour getSideColour() const override { return sideColour; }
    juce::Colour getRefMidColour() const override { return refMidColour; }
    juce::Colour getRefSideColour() const override { return refSideColour; }

    // IFftSettings
    void setFftOrder (int order) override;
    int getFftOrder() const override { return fftOrder; }
    void setOverlapFactor (int factor) override;
    int getOverlapFactor() const override { return overlapFactor; }
    void setSmoothingMode (int mode) override;
    int getSmoothingMode() const override { return smoothingMode; }
    void setCurveDecay (float decay) override;
    float getCurveDecay() const override { return curveDecay; }
    void setSlopeDb (float dbPerOctave) override;
    float getSlopeDb() const override { return slopeDbPerOctave; }

    // IReferenceLineSettings
    int getLineCount() const override { return referenceLineCount; }
    void setLineCount (int count) override;
    int addLine() override;
    void removeLine (int index) override;
    void setLineSlope (int index, float dbPerOctave) override;
    float getLineSlope (int index) const override;
    void setLineEnabled (int index, bool enabled) override;
    bool isLineEnabled (int index) const override;
    void setLineAnchorDb (int index, float anchorDb) override;
    float getLineAnchorDb (int index) const override;
    void setLineColour (int index, juce::Colour colour) override;
    juce::Colour getLineColour (int index) const override;
    void setLineLabel (int index, const juce::String& label) override;
    juce::String getLineLabel (int index) const override;

    // ISpectrumDisplaySettings
    void setFillMode (int mode) override;
    int getFillMode() const override { return fillMode; }
    void setHighDpiRendering (bool enabled) override;
    void setShowTooltip (bool show) override;
    bool getShowTooltip() const override { return showTooltip; }
    void setInterpolation (bool enabled) override { interpolation = enabled; }
    bool getInterpolation() const override { return interpolation; }
    void setCurveSimplify (bool enabled) override;
    bool getCurveSimplify() const override { return curveSimplify; }
    void setBrightness (float value) override;
    float getBrightness() const override { return brightness; }
    void setFrequencyScale (int scale) override;
    int getFrequencyScale() const override { return (int) range.frequencyScale; }
    void setSplitView (bool split) override;
    bool isSplitView() const override { return splitView; }

    //==============================================================================
    /** Clears the traces and the peak hold; the next analysis comes at the
        normal hop and is shown at once. */
    void resetTraces();
    /** Applies follow-Nyquist, the user's top and the 400 kHz cap, then re-lays
        the geometry. */
    void updateFrequencyRange();
    /** The x of every bin inside the plot. */
    void computeBinPositions();
    /** The share of the distance to the newest analysis covered per update. */
    float interpolationFactor() const noexcept;
    /** Replaces path by the trace of dB inside the plot (plot coordinates). */
    void buildCurvePath (juce::Path& path, const std::vector<float>& dB, float width, float height,
                         bool closeToBottom, float yOffset);
    /** Lays out the plot and renders the static layer (background, band strip,
        grids, labels, piano strip, frame) into the grid image at the physical
        pixel scale; then follows the plot with the bin positions. Does nothing
        while the view has no size. */
    void rebuildGridImage();
    /** Rebuilds every trace path from the stored arrays, without a new analysis. */
    void rebuildCurvePaths();
    /** Takes the theme's colours, then the trace colours saved for that theme. */
    void refreshThemeColours();
    /** Sets the full-screen button's state without telling its listeners. */
    void setFullscreenButtonState (bool on);
    /** Whether the user listens to the comparison signal in place of the
        input; the editor mirrors the processor's flag here. A change marks
        the curve image for redrawing and repaints. */
    void setListening (bool isListening);
    bool isListening() const noexcept { return listening; }
    /** Shows or hides the piano strip under the plot (the plot is 16 pixels
        shorter while it is shown). */
    void setPianoKeyboard (bool shown);
    /** The order of the curve layers; the preferences panel changes it here. */
    CurveDrawOrder& getCurveDrawOrder() noexcept { return curveDrawOrder; }

    //==============================================================================
    // Mouse: hover readout, band audition in the band strip, frequency audition
    // with the right button in the plot, click to clear, Command + wheel zoom.
    void mouseMove (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel) override;
    /** Ends a band audition and tells the owner; nothing while no band plays. */
    void clearBandAudition();

    /** Shows the band strip (and makes it clickable); always re-lays the grid. */
    void setBandHints (bool enabled);
    bool getBandHints() const noexcept { return bandHintsEnabled; }
    bool getPianoKeyboard() const noexcept { return pianoKeyboardEnabled; }

    //==============================================================================
    // The layers of the strips and the hover and audition overlays
    // (SpectrumOverlays.cpp). Each decides for itself whether it draws: while
    // its feature is off or idle it draws nothing. The two strips belong to the
    // cached grid layer, the others are drawn on every paint.
    void drawBandStrip (juce::Graphics& g);
    void drawPianoStrip (juce::Graphics& g, juce::Rectangle<float> area);
    void drawHoveredBand (juce::Graphics& g);
    void drawBandAudition (juce::Graphics& g);
    void drawPianoHighlight (juce::Graphics& g);
    void drawHoverReadout (juce::Graphics& g);
    void drawFrequencyAudition (juce::Graphics& g);

    // Hover and audition state, read by the drawing and by tests.
    bool isTooltipVisible() const noexcept { return tooltipVisible; }
    juce::Point<float> getHoverPosition() const noexcept { return hoverPosition; }
    float getHoverFrequency() const noexcept { return hoverFrequency; }
    float getHoverDb() const noexcept { return hoverDb; }
    int getHoverZone() const noexcept { return hoverZone; }
    int getHoveredBand() const noexcept { return hoveredBand; }
    int getSelectedBand() const noexcept { return selectedBand; }
    float getSelectedBandLowHz() const noexcept { return selectedBandLowHz; }
    float getSelectedBandHighHz() const noexcept { return selectedBandHighHz; }
    bool isBandLatched() const noexcept { return bandLatched; }
    bool isBandReject() const noexcept { return bandReject; }
    const FrequencyAudition& getAudition() const noexcept { return audition; }

    void paintContent (juce::Graphics& g) override;
    void processNewSamples (int numNew) override;
    void sampleRateChanged() override;
    void resized() override;

    //==============================================================================
    // Read access for the drawing code and for tests.
    const DisplayRange& getRange() const noexcept { return range; }
    juce::Rectangle<float> getPlotArea() const noexcept { return plotArea; }
    int getFftSize() const noexcept { return fftSize; }
    int getNumBins() const noexcept { return numBins; }
    int getHopSize() const noexcept { return hopSize; }
    int getHopCounter() const noexcept { return hopCounter; }
    int getWarmupRemaining() const noexcept { return warmupRemaining; }
    /** Analyses of the main and the ghost signal since construction. */
    int getMainAnalysisCount() const noexcept { return mainAnalyses; }
    int getGhostAnalysisCount() const noexcept { return ghostAnalyses; }
    int getChannelMode() const noexcept { return channelMode; }
    const std::vector<float>& getAnalysisDb (int component) const { return analysisDb[(size_t) component]; }
    const std::vector<float>& getDisplayDb (int component) const { return displayDb[(size_t) component]; }
    const juce::Path& getCurvePath (int component) const { return curvePath[(size_t) component]; }
    const juce::Path& getPeakPath (int component) const { return peakPath[(size_t) component]; }
    const juce::Path& getGhostPeakPath (int component) const { return ghostPeakPath[(size_t) component]; }
    const GhostAnalysis& getGhost() const noexcept { return ghost; }
    const PeakHoldTraces& getPeakHold() const noexcept { return peakHold; }
    const std::vector<float>& getBinPositions() const noexcept { return binX; }
    float getSubBassGlow() const noexcept { return subBassGlow; }
    bool isPrimaryVisible() const noexcept { return primaryVisible; }
    bool isSecondaryVisible() const noexcept { return secondaryVisible; }
    bool isGhostVisible() const noexcept { return ghostVisible; }
    bool isGhostSourcePresent() const noexcept { return ghostSourcePresent; }
    bool isCurveImageDirty() const noexcept { return curveImageDirty; }
    const ReferenceLine& getReferenceLine (int slot) const { return referenceLines[(size_t) slot]; }
    const juce::Image& getGridImage() const noexcept { return gridImage; }
    const juce::Image& getCurveImage() const noexcept { return curveImage; }
    float getGridPixelScale() const noexcept { return gridPixelScale; }
    /** How often the grid image was rendered and the curve image redrawn since
        construction (diagnostics for tests and benchmarks). */
    int getGridRenderCount() const noexcept { return gridRenders; }
    int getCurveRenderCount() const noexcept { return curveRenders; }
    /** Pixels per logical pixel at which the curve image is rendered now. */
    float curveRenderScale() const;

private:
    //==============================================================================
    // Drawing (SpectrumRendering.cpp, SpectrumGrid.cpp, SpectrumCurves.cpp, GuideLines.cpp).
    void drawSubBassGlow (juce::Graphics& g);
    /** Redraws the curve image when it is dirty, missing or lost; false when the
        component has no size (the image is then released). */
    bool renderCurveImage();
    void drawCurveLayer (juce::Graphics& g, int layer);
    /** The level grid and labels of one pane; the labels are kept within
        `labelRows` (pixel rows, end exclusive). */
    void drawLevelGrid (juce::Graphics& g, float paneY, float paneHeight, juce::Range<int> labelRows);
    void drawCurve (juce::Graphics& g, const juce::Path& path, juce::Colour colour);
    void drawGhostCurve (juce::Graphics& g, const juce::Path& path, juce::Colour colour, float fillAlpha,
                         float strokeAlpha);
    void drawPeakHold (juce::Graphics& g);
    /** Fill and stroke of a curve-layer path, each clipped to the path's bounds and
        noted in curveContent. */
    void fillCurvePath (juce::Graphics& g, const juce::Path& path, const juce::AffineTransform& t);
    void strokeCurvePath (juce::Graphics& g, const juce::Path& path, const juce::AffineTransform& t);
    void noteCurveContent (juce::Rectangle<float> area);
    void rebuildPeakPaths (float width, float height);
    void rebuildGhostPeakPaths (float width, float height);
    void drawReferenceLines (juce::Graphics& g, float paneY, float paneHeight);
    void drawReferenceLineLabels (juce::Graphics& g, float paneHeight);

    /** Move the shown values toward the analysis and rebuild what moved; true
        when the drawn traces changed. */
    bool updatePrimaryCurves (float w, float h, bool analysed);
    bool updateGhostCurves (float w, float h, bool analysed);
    /** What the sub-bass glow covers at its current level; empty while it is not drawn. */
    juce::Rectangle<int> subBassGlowArea() const;
    /** The glow's width at its current level, 0 while it is not drawn. */
    float subBassGlowWidth() const noexcept;
    /** Every pixel the hover crosshair, markers, readout and piano highlight
        cover in the current state; empty while no readout is shown. */
    juce::RectangleList<int> hoverOverlayArea();
    /** Where the readout box goes for the current hover (remakes its texts when they changed). */
    juce::Rectangle<float> hoverReadoutBox();
    /** The bin the hover markers sit on. */
    int hoverBin() const noexcept;
    /** Repaints what the overlay covered when last painted and what it covers now. */
    void repaintHoverOverlay();
    void updateSubBassGlow();
    /** Height and offset of a component's trace: split view gives each half the plot. */
    std::pair<float, float> traceGeometry (int component, float h) const noexcept;
    /** Rebuilds both paths of a pair from their arrays, each at its component's
        height and offset in a w x h plot. */
    void buildTracePair (std::array<juce::Path, 2>& paths, const std::array<std::vector<float>, 2>& values, float w,
                         float h, bool closeToBottom);
    bool plotHasSize() const noexcept { return plotArea.getWidth() > 0.0f && plotArea.getHeight() > 0.0f; }
    void markDirtyAndRepaint();
    void setUpFullscreenButton();
    bool isValidLine (int index) const noexcept { return index >= 0 && index < referenceLineCount; }
    /** Counts numNew samples against a warm-up; false while it lasts. When it
        ends, firstSample is the sample that completes the window and counter is
        set so that this sample is analysed. */
    bool passWarmup (int& remaining, int numNew, int& firstSample, int& counter) const noexcept;
    /** Empties every trace path (live, peak, ghost and ghost peak). */
    void clearTracePaths();
    /** True when the window of fftSize samples from start holds only zeros. */
    bool windowIsSilent (const StereoSampleFifo& source, int start) const noexcept;
    /** Runs the engine over the new samples of one signal's ring. */
    bool analyseNewSamples (const StereoSampleFifo& source, int numNew, int firstSample, int& counter,
                            std::array<std::vector<float>, 2>& out, int signal);

    ToggleButton fullscreenButton;
    int fftOrder = SpectrumEngine::kDefaultOrder;
    int fftSize = 1 << SpectrumEngine::kDefaultOrder;
    int numBins = fftSize / 2 + 1;
    int overlapFactor = 4;
    int hopSize = fftSize / 4;
    SpectrumEngine engine;
    int hopCounter = 0;
    int warmupRemaining = 0;
    std::array<std::vector<float>, 2> analysisDb;
    std::array<std::vector<float>, 2> displayDb;
    bool firstFrame = true;
    std::array<juce::Path, 2> curvePath;
    CurveDrawOrder curveDrawOrder;
    juce::Image gridImage, curveImage;
    bool curveImageDirty = true;
    /** The text scale the curve image's labels were drawn at. */
    float curveImageTextScale = 0.0f;
    /** The trace paths must be laid out again from their arrays on the next tick
        with audio, even when no value moved (after they were cleared, the ghost
        shown again, or their form changed). */
    bool tracePathsPending = true;
    /** What the hover overlay covered at the last paint: repainted when it moves or goes. */
    juce::RectangleList<int> hoverPaintedArea;
    /** What the last curve render drew, in component coordinates, and the pixels
        of curveImage that may hold it: only those are cleared and composited. */
    juce::Rectangle<float> curveContent;
    juce::Rectangle<int> curveImageUsed;
    /** Scratch of strokeCurvePath: the stroke's outline, kept so its storage is reused. */
    juce::Path strokeOutline;
    /** The guide-line label font and the text scale it was made for. */
    juce::Font guideLabelFont { 1.0f };
    float guideLabelFontScale = -1.0f;
    float gridPixelScale = 0.0f;
    juce::Point<float> gridPixelOffset;
    int gridRenders = 0;
    int curveRenders = 0;
    juce::Rectangle<float> plotArea;
    DisplayRange range;
    float userMinFrequency = kDefaultMinFrequency;
    float userMaxFrequency = kDefaultMaxFrequency;
    bool followNyquist = true;
    SpectrumTracePaths tracePaths;
    std::vector<float> binX;
    juce::Colour midColour, sideColour, refMidColour, refSideColour;
    bool primaryVisible = true;
    bool secondaryVisible = true;
    bool ghostVisible = false;
    bool ghostSourcePresent = false;
    juce::Colour backgroundColour, gridColour, labelColour;
    float subBassGlow = 0.0f;
    bool pianoKeyboardEnabled = false;
    bool frozen = false;
    std::array<ReferenceLine, kMaxReferenceLines> referenceLines;
    int referenceLineCount = 4;
    PeakHoldTraces peakHold;
    std::array<juce::Path, 2> peakPath;
    std::array<juce::Path, 2> ghostPeakPath;
    float slopeDbPerOctave = 0.0f;
    int fillMode = 0;
    bool highDpiRendering = true;
    bool showTooltip = true;
    bool interpolation = false;
    bool curveSimplify = false;
    float brightness = 1.0f;
    bool splitView = false;
    int smoothingMode = 0;
    float curveDecay = SpectrumEngine::kDefaultDecay;
    GhostAnalysis ghost;

    /** One signal's analysis that came to rest on silence: the engine gave back
        exactly what it was given for a silent window, with these settings.
        Another silent window with the same settings gives the same result
        again, so the transform is skipped (the tonal/transient mode keeps a
        state of its own and is never skipped). */
    struct SilentRest
    {
        bool resting = false;
        int channelMode = 0, order = 0, smoothingMode = 0;
        float floorDb = 0.0f, decay = 0.0f, slope = 0.0f;
        double rate = 0.0;

        void take (const SpectrumEngine& e) noexcept;
        bool matches (const SpectrumEngine& e) const noexcept;
    };
    std::array<SilentRest, 2> silentRest;
    /** The previous result while a silent window is analysed: sized with the bins. */
    std::array<std::vector<float>, 2> restCheck;
    int channelMode = 0;
    int mainAnalyses = 0;
    int ghostAnalyses = 0;
    bool listening = false;

    // Hover, band and frequency audition (the gestures).
    bool tooltipVisible = false;
    juce::Point<float> hoverPosition;
    float hoverFrequency = 0.0f;
    float hoverDb = 0.0f;
    bool bandHintsEnabled = true;
    int selectedBand = -1;
    float selectedBandLowHz = 0.0f;
    float selectedBandHighHz = 0.0f;
    bool bandLatched = false;
    bool bandReject = false;
    int hoveredBand = -1;
    FrequencyAudition audition;
    HoverReadout::Text hoverText;
    HintManager::Handle hoverHint;
    /** 0 outside, 1 band strip, 2 plot. */
    int hoverZone = 0;

    bool isInBandStrip (juce::Point<float> p) const noexcept;
    bool isInPlot (juce::Point<float> p) const noexcept;
    int zoneAt (juce::Point<float> p) const noexcept;
    juce::Rectangle<int> bandStripRepaintArea() const noexcept;
    /** Starts or replaces the band audition of band index. */
    void selectBand (int index);
    /** Level at y in the pane that holds it. */
    float levelAt (float y) const noexcept;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SpectrumAnalyzer)
};

} // namespace orvanta
