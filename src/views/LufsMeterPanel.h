#pragma once

#include "engine/AudioSinks.h"
#include "engine/EngineInterfaces.h"
#include "ui/HintManager.h"
#include "ui/PillButton.h"
#include "visualizers/AudioVisualizerBase.h"

#include <array>
#include <functional>

namespace orvanta
{

/** The side panel of the loudness measurement: a bar of the short-term
    loudness with its scale, markers for the integrated loudness, the LU target
    and one chosen maximum, seven readout blocks and three maximum rows.

    It measures nothing itself: each 16 ms tick polls the processor's
    ILufsSource and repaints only the parts whose readings changed. In relative
    mode loudness reads in LU against a target the user drags on the panel.
    Message thread only, apart from the sink operations of the base. */
class LufsMeterPanel : public AudioVisualizerBase,
                       public IAudioDataSink
{
public:
    static constexpr int kFifoCapacity = 8192;
    static constexpr int kHistorySize = 1024;
    static constexpr float kDefaultScaleMin = -15.0f;
    static constexpr float kDefaultScaleMax = 2.0f;
    static constexpr float kDefaultTarget = -7.0f;
    /** A reading at or below this is no reading. */
    static constexpr float kNoReadingDb = -99.5f;
    static constexpr int kPillRadioGroup = 43;

    /** Fixed status colours, the same in every theme. */
    static constexpr juce::uint32 kRed = 0xffcc4444;
    static constexpr juce::uint32 kOrange = 0xffd9881f;
    static constexpr juce::uint32 kGreen = 0xff2ea862;

    /** The ten values the panel copies from its source each tick, unconverted. */
    struct Readings
    {
        float shortTerm = -100.0f;
        float integrated = -100.0f;
        float loudnessRange = -100.0f;
        float dynamics = -100.0f;
        float crest = -100.0f;
        float averageDynamics = -100.0f;
        float momentaryMax = -100.0f;
        float shortTermMax = -100.0f;
        float peakMax = -100.0f;
        float dcOffset = -100.0f;
    };

    /** The integer rectangles `resized` computes. */
    struct Layout
    {
        juce::Rectangle<int> resetButton, lufsPill, luPill, targetLabel, meterColumn, readoutColumn, maxRowsArea;
        std::array<juce::Rectangle<int>, 7> blocks;
        std::array<juce::Rectangle<int>, 3> maxRows;
        int separatorY = 0;
    };

    /** The circular-arrow button that asks the source for a loudness reset. */
    class ResetButton : public juce::Button
    {
    public:
        ResetButton();
        void paintButton (juce::Graphics&, bool highlighted, bool down) override;

    private:
        juce::Path icon;
    };

    explicit LufsMeterPanel (ILufsSource& source);
    ~LufsMeterPanel() override;

    // IAudioDataSink: the samples are drained by the base and not analysed.
    void pushSamples (const juce::AudioBuffer<float>& buffer) override { AudioVisualizerBase::pushSamples (buffer); }
    void setSampleRate (double rate) override { AudioVisualizerBase::setSampleRate (rate); }
    void setTransportInfo (double, bool, double, double) override {}

    /** The bar scale in LUFS: a NaN minimum gives -15, else clamped to -60..6;
        a NaN maximum gives 2; the maximum is at least minimum + 6 and at most 12. */
    void setScaleRange (float minimum, float maximum);
    /** The LU target in LUFS: NaN gives -7, else clamped to -40..0. */
    void setRelativeReference (float targetLufs);
    /** Sets the mode and the pills from stored settings, never calling back. */
    void setRelativeMode (bool relative);
    /** Where the hover help goes; may stay unset. */
    void setHintManager (HintManager* manager) { hintManager = manager; }

    /** After the user switched the mode with the pills; true = relative. */
    std::function<void (bool)> onRelativeModeChanged;
    /** After a target drag ended somewhere else than it began (LUFS). */
    std::function<void (float)> onTargetChanged;

    /** The target label's text for an available width: the longest form that
        fits, or empty when none does. */
    juce::String targetLabelText (int availableWidth) const;
    /** True in relative mode while the target label fits its rectangle. */
    bool hasTargetLabel() const;
    /** "--" without a reading; in relative mode the signed LU offset from the
        target, else the value with one decimal. */
    juce::String formatLoudness (float value) const;

    float getScaleMin() const noexcept { return scaleMin; }
    float getScaleMax() const noexcept { return scaleMax; }
    float getTarget() const noexcept { return target; }
    bool isRelativeMode() const noexcept { return relativeMode; }
    int getSelectedMaxTracker() const noexcept { return selectedMaxTracker; }
    const Readings& getReadings() const noexcept { return readings; }
    const Layout& getLayout() const noexcept { return layout; }
    juce::Button& getResetButton() noexcept { return resetButton; }
    PillButton& getLufsPill() noexcept { return lufsPill; }
    PillButton& getLuPill() noexcept { return luPill; }

    /** The bar's area within the meter column. */
    juce::Rectangle<float> barBounds() const;
    /** The y of a level on the bar (clamped to the scale). */
    float levelToY (float level) const;
    /** The scale's tick step (dB) for the current bar height and range. */
    float tickStep() const;

    void paintContent (juce::Graphics& g) override;
    void processNewSamples (int numNew) override;
    void resized() override;
    void mouseMove (const juce::MouseEvent&) override;
    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;

private:
    void updateTooltips();
    void updateHoverHint (juce::Point<int> position);
    void postTargetHint();
    /** The meter column plus the gap the integrated marker reaches into. */
    juce::Rectangle<int> meterRepaintArea() const;

    void paintTargetAndScale (juce::Graphics& g, juce::Rectangle<float> bar);
    void paintReadoutBlocks (juce::Graphics& g);
    void paintMaxRows (juce::Graphics& g);

    ILufsSource& source;
    float scaleMin = kDefaultScaleMin;
    float scaleMax = kDefaultScaleMax;
    float target = kDefaultTarget;
    bool relativeMode = false;
    bool dragging = false;
    float dragStartTarget = kDefaultTarget;
    int selectedMaxTracker = -1;
    bool hintShowsTarget = false;
    Readings readings;
    Layout layout;

    HintManager* hintManager = nullptr;
    HintManager::Handle hint;

    ResetButton resetButton;
    PillButton lufsPill, luPill;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LufsMeterPanel)
};

/** "--" when d is not finite; else d rounded to 0.1 (halves away from zero)
    with one decimal and "+" in front of values at or above 0. */
juce::String formatSignedLu (float d);

/** Status colours of the panel's values; no reading gives the dim text colour. */
juce::Colour loudnessColour (float lufs);
juce::Colour peakColour (float dbfs);
juce::Colour dynamicsColour (float lu);
juce::Colour dcOffsetColour (float dbfs);

} // namespace orvanta
