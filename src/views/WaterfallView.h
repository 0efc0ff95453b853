#pragma once

#include "engine/AudioSinks.h"
#include "visualizers/AudioVisualizerBase.h"
#include "visualizers/DisplayRange.h"
#include "visualizers/ReassignedSpectrum.h"
#include "visualizers/SpectrumEngine.h"
#include "visualizers/StereoSampleFifo.h"

#include <array>
#include <vector>

namespace orvanta
{

class HintManager;

/** The rows of one waterfall pane. The image is a ring: a new row overwrites
    one line and moves writeRow up by one, and drawing the image in two pieces
    puts the newest row on top, so scrolling never moves pixels. Every pixel's
    normalised level is kept beside the image, so a new colour map recolours
    the whole history. */
struct WaterfallPane
{
    /** RGB, exactly the pane's size; null while the pane has no area. */
    juce::Image image;
    /** Where the pane is drawn, in the view's coordinates. */
    juce::Rectangle<int> bounds;
    /** The image line that holds the newest row. */
    int writeRow = 0;
    /** Level 0..1 of every pixel, row-major; kEmpty where no row arrived yet. */
    std::vector<float> values;
    /** How many of the newest rows hold the newest row's levels, up to the
        height: once every row does, a further equal row changes no pixel. */
    int uniformRows = 0;
    /** The ring copied in order, newest row on top, for a display that scales
        by a fraction (see WaterfallView::drawPane); made when painted. */
    juce::Image unrolled;

    static constexpr float kEmpty = -1.0f;
};

/** The scrolling spectrogram. At a chosen number of rows per second it turns
    the newest FFT-size samples into one row on a logarithmic frequency axis
    (20 Hz to 20 kHz, or to half the sample rate) and adds it at the top of the
    pane, older rows moving down. By default a row is the reassigned spectrum,
    which keeps partials sharp; in Tonal/Transient mode, or with reassignment
    off, it is the primary component of the FFT engine. In split view a second
    pane labelled "REF" shows the comparison signal under the input's.

    Audio arrives on the audio thread through two lock-free FIFOs (the input
    through the base, the comparison signal through ghostFifo); everything else
    runs on the message thread. The owner drives it through the public setters,
    which repaint what they change; a tick asks for a repaint only when it added
    rows. */
class WaterfallView : public AudioVisualizerBase,
                      public IAudioDataSink,
                      public IGhostDataSink
{
public:
    /** Samples per channel allocated for each FIFO: far more than a 16 ms tick
        brings at 768 kHz, so the capacity never needs to change. */
    static constexpr int kFifoCapacity = 16384;
    static constexpr int kInitialHistorySize = 4096;
    static constexpr int kMinFftOrder = 11;
    static constexpr int kMaxFftOrder = 13;
    static constexpr int kDefaultFftOrder = 12;
    static constexpr int kMinRowsPerSecond = 1;
    static constexpr int kMaxRowsPerSecond = 1000;
    static constexpr int kDefaultRowsPerSecond = 120;
    /** A tick writes at most this many rows, all copies of one analysis;
        hops beyond wait for the next ticks (see carriedHops). 240 rows/s,
        the menu's fastest, needs four rows a tick at 60 ticks a second, but
        a busy host's message thread may tick only every 33 ms: eight keep
        that speed down to 30 ticks a second. */
    static constexpr int kMaxRowsPerTick = 8;
    /** The hops waiting for a row are bounded by this much audio, so a message
        thread that stalled repeats the newest spectrum for at most a quarter
        of a second instead of replaying what it missed... */
    static constexpr double kMaxCarriedSeconds = 0.25;
    /** ...or by one host block of this size where that is longer (a low
        sample rate), so such blocks still scroll at the speed's pace. */
    static constexpr int kLargestHostBlock = 4096;
    static constexpr int kDefaultColourMap = 0;
    static constexpr float kMaxBrightness = 2.0f;
    static constexpr float kMinFrequency = 20.0f;
    static constexpr float kMaxFrequency = 20000.0f;
    static constexpr float kMaxNyquistFrequency = 400000.0f;
    static constexpr float kMinDb = -100.0f;
    static constexpr float kMaxDb = 0.0f;

    // Layout in logical pixels: the plot starts at (40, 24) and is 62 pixels
    // narrower and 50 shorter than the view (the labels sit below it); in split
    // view a 4-pixel gap lies between the input's pane and the comparison pane.
    static constexpr int kPlotLeft = 40;
    static constexpr int kPlotTop = 24;
    static constexpr int kPlotWidthMargin = 62;
    static constexpr int kPlotHeightMargin = 50;
    static constexpr int kSplitGap = 4;

    WaterfallView();
    ~WaterfallView() override;

    //==============================================================================
    // The audio side (audio thread / the processor's preparing thread).
    void pushSamples (const juce::AudioBuffer<float>& buffer) override;
    void setSampleRate (double rate) override;
    void setTransportInfo (double, bool, double, double) override {}
    void pushGhostSamples (const juce::AudioBuffer<float>& buffer) override;

    //==============================================================================
    // Setters (message thread). Values outside their ranges are limited silently.

    /** 11..13 (FFT 2048..8192). A new order rebuilds the analysis, empties both
        histories and waits for a full FFT of new samples before the next row. */
    void setFftOrder (int order);
    /** Rows per second, 1..1000; the history is kept. */
    void setScrollSpeed (int rowsPerSecond);
    /** 0 "JET", 1 "FIRE", 2 "VIRID", 3 "MONO"; recolours the history. */
    void setColourMap (int map);
    /** The overview's channel-mode numbers; any value but 1..3 is 0. */
    void setChannelMode (int mode);
    /** Rows from the reassigned spectrum (outside Tonal/Transient mode). */
    void setReassign (bool on);
    /** The footer's name for setReassign. */
    void setReassignment (bool on) { setReassign (on); }
    /** The top of the axis follows half the sample rate (else 20 kHz). */
    void setFollowNyquist (bool on);
    /** Shows the comparison signal's pane under the input's. */
    void setSplitView (bool on);
    /** While frozen, new audio is drained without adding rows, and the rows
        still owed are dropped. */
    void setFrozen (bool on);
    /** Gain 0..2 on the level of rows added from now on (NaN counts as 1). */
    void setBrightness (float b);
    /** Empties both panes. */
    void clearHistory();
    /** Takes the background, text and grid colours from the palette again and
        empties the history (rows drawn on the old background would show). */
    void refreshThemeColours();
    /** Derives the shown frequency range from the FFT size, the sample rate and
        followNyquist. */
    void updateFrequencyRange();

    /** Set by the owner after construction. The waterfall has no hover help of
        its own; the pointer is kept for the editor's uniform hand-out. */
    HintManager* hintManager = nullptr;
    /** The editor may set these two directly (then it calls
        updateFrequencyRange and clearHistory itself, or repaints). */
    bool followNyquist = true;
    float brightness = 1.0f;

    //==============================================================================
    void paintContent (juce::Graphics& g) override;
    void processNewSamples (int numNew) override;
    void sampleRateChanged() override;
    void resized() override;

    //==============================================================================
    // Read access for tests and benchmarks.
    int getFftOrder() const noexcept { return fftOrder; }
    int getFftSize() const noexcept { return fftSize; }
    int getNumBins() const noexcept { return numBins; }
    int getRowsPerSecond() const noexcept { return rowsPerSecond; }
    int getHopSize() const noexcept { return hopSize; }
    int getHopAccumulator() const noexcept { return hopAccumulator; }
    int getCarriedHops() const noexcept { return carriedHops; }
    /** The most hops carried to later ticks at the current rate and speed. */
    int getMaxCarriedHops() const noexcept;
    int getWarmupRemaining() const noexcept { return warmupRemaining; }
    int getChannelMode() const noexcept { return channelMode; }
    bool getReassign() const noexcept { return reassign; }
    bool isSplitView() const noexcept { return splitView; }
    bool isFrozen() const noexcept { return frozen; }
    int getColourMap() const noexcept { return colourMap; }
    const std::array<juce::Colour, 256>& getColourTable() const noexcept { return colourTable; }
    const DisplayRange& getRange() const noexcept { return range; }
    juce::Rectangle<int> getPlotBounds() const noexcept { return plotBounds; }
    const WaterfallPane& getMainPane() const noexcept { return mainPane; }
    const WaterfallPane& getGhostPane() const noexcept { return ghostPane; }
    const SpectrumEngine& getEngine() const noexcept { return engine; }
    const ReassignedSpectrum& getReassigned() const noexcept { return reassigned; }
    juce::Colour getBackgroundColour() const noexcept { return backgroundColour; }
    juce::Colour getGridColour() const noexcept { return gridColour; }
    juce::Colour getTextColour() const noexcept { return textColour; }
    const StereoSampleFifo& getGhostFifo() const noexcept { return ghostFifo; }
    /** How many rows were analysed so far, of both panes (a silence that
        repeats a row it already analysed is not analysed again). */
    int getAnalysedRowCount() const noexcept { return analysedRows; }

protected:
    // Panes (WaterfallRendering.cpp); protected so tests can drive a pane directly.

    /** Lays out the plot and the panes from the component's size and splitView. */
    void updateLayout();
    /** Gives the pane new bounds; a new size makes a new, empty image (none for
        an empty area). */
    void resizePane (WaterfallPane& pane, juce::Rectangle<int> bounds);
    /** Adds a row of dB values as the pane's newest. Returns whether the pane's
        picture changed: false when the pane has no image, when the row's length
        is not the pane's width, or when every row already held these levels. */
    bool pushRow (WaterfallPane& pane, const std::vector<float>& values);
    /** Draws the ring with its newest row at the pane's top: in two pieces,
        or on a display that scales by a fraction in one (see the source). */
    void drawPane (juce::Graphics& g, WaterfallPane& pane);
    /** A part of a pane's image and where it is drawn. */
    struct PanePiece
    {
        juce::Rectangle<int> destination, source;
    };
    /** The one or two pieces that put the ring's newest row on top, or with
        inOnePiece the whole pane (drawn from the unrolled image); none while
        the pane has no image. */
    struct PanePieces
    {
        std::array<PanePiece, 2> pieces {};
        int count = 0;

        void add (PanePiece p) noexcept { pieces[(size_t) count++] = p; }
        const PanePiece* begin() const noexcept { return pieces.data(); }
        const PanePiece* end() const noexcept { return pieces.data() + count; }
    };
    static PanePieces paneImagePieces (const WaterfallPane& pane, bool inOnePiece = false);
    /** True when g maps a logical pixel onto a fraction of device pixels. */
    static bool scalesByAFraction (juce::Graphics& g);
    /** The pane's unrolled image, copied from the ring as it stands now. */
    static const juce::Image& unrollPane (WaterfallPane& pane);
    /** Sets every pixel again from its stored level with the current colour table. */
    void recolourPane (WaterfallPane& pane);

    WaterfallPane mainPane, ghostPane;

private:
    /** The first configuration runs whatever fftOrder holds; setFftOrder only on a change. */
    void configureFft (int order);
    void updateHopSize() noexcept;
    void rebuildColourTable();
    /** One row of the given signal into row: W dB values on the plot's columns. */
    void computeRowSpectrum (const StereoSampleFifo& source, SpectrumEngine& analysis, ReassignedSpectrum& sharp,
                             std::vector<float>& primary, std::vector<float>& secondary, std::vector<float>& out);

    /** Everything a row of silence depends on. */
    struct RowSettings
    {
        int width = 0;
        float minFreq = 0.0f, maxFreq = 0.0f, minDb = 0.0f, maxDb = 0.0f;
        int channelMode = 0;
        bool reassign = false;
        int fftOrder = 0;
        double sampleRate = 0.0;

        bool operator== (const RowSettings& other) const noexcept;
    };
    /** A row that was computed from a ring holding nothing but zeros: the
        same silence under the same settings gives the same row again. */
    struct SilentRowMemo
    {
        bool valid = false;
        RowSettings settings;
    };
    RowSettings currentRowSettings() const noexcept;
    /** computeRowSpectrum, unless out already holds the row of a silence
        under the current settings and the ring still holds only zeros. */
    void computeRowUnlessSilent (const StereoSampleFifo& source, SpectrumEngine& analysis,
                                 ReassignedSpectrum& sharp, std::vector<float>& primary,
                                 std::vector<float>& secondary, std::vector<float>& out, SilentRowMemo& memo);

    void clearPane (WaterfallPane& pane);
    void drawFrequencyGrid (juce::Graphics& g) const;
    /** The table index of a normalised level; a level that is no number is 0. */
    static int colourIndex (float level) noexcept;

    int fftOrder = kDefaultFftOrder;
    int fftSize = 1 << kDefaultFftOrder;
    int numBins = fftSize / 2 + 1;
    int rowsPerSecond = kDefaultRowsPerSecond;
    int hopSize = 1;
    int hopAccumulator = 0;
    /** Hops elapsed beyond the rows a tick may write: the next ticks write
        them, with or without new audio, as copies of the newest row, so the
        long-run rate equals rowsPerSecond when a host block holds more hops
        than a tick writes. */
    int carriedHops = 0;
    int warmupRemaining = fftSize;
    SpectrumEngine engine;
    ReassignedSpectrum reassigned;
    int channelMode = 0;
    bool reassign = true;
    std::vector<float> primaryDb, secondaryDb;
    std::vector<float> row;
    StereoSampleFifo ghostFifo { kFifoCapacity, kInitialHistorySize };
    SpectrumEngine ghostEngine;
    ReassignedSpectrum ghostReassigned;
    std::vector<float> ghostPrimaryDb, ghostSecondaryDb, ghostRow;
    SilentRowMemo silentRow, silentGhostRow;
    int analysedRows = 0;
    bool splitView = false;
    DisplayRange range;
    juce::Rectangle<int> plotBounds;
    int colourMap = kDefaultColourMap;
    std::array<juce::Colour, 256> colourTable {};
    /** colourTable as pixels, for the row writes. */
    std::array<juce::PixelARGB, 256> colourPixels {};
    bool frozen = false;
    juce::Colour backgroundColour, textColour, gridColour;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (WaterfallView)
};

} // namespace orvanta
