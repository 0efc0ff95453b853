#pragma once

#include "visualizers/StereoSampleFifo.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <atomic>
#include <cmath>
#include <vector>

namespace orvanta
{

/** The base of every view. Takes audio on the audio thread into its lock-free
    FIFO, hands the sample rate over from the processor's preparing thread, and
    drives the view from one 16 ms timer on the message thread: the timer drains
    the FIFO into the history ring and calls processNewSamples, so a view never
    analyses or paints on the audio thread. Paints directly, or through a cached
    image with a green phosphor look while the image effect is on. */
class AudioVisualizerBase : public juce::Component,
                            public juce::Timer
{
public:
    static constexpr int kTimerIntervalMs = 16;
    static constexpr double kMinSampleRate = 1000.0;
    static constexpr double kMaxSampleRate = 768000.0;
    /** The effect level moves by this much per tick: a fade takes 20 ticks. */
    static constexpr float kEffectStep = 0.05f;

    /** fifoCapacity: samples per channel the FIFO can hold; historySize: length
        of the history ring. Starts the timer. */
    AudioVisualizerBase (int fifoCapacity, int historySize);
    ~AudioVisualizerBase() override;

    /** Audio thread: copies the block into the FIFO. Never blocks or allocates. */
    virtual void pushSamples (const juce::AudioBuffer<float>& buffer);
    /** Any thread (the processor's preparing thread): the rate the next tick
        takes, when it is usable. */
    virtual void setSampleRate (double rate);
    /** A rate the tick takes: finite and within kMinSampleRate..kMaxSampleRate. */
    static bool isUsableSampleRate (double rate) noexcept
    {
        return std::isfinite (rate) && rate >= kMinSampleRate && rate <= kMaxSampleRate;
    }
    /** Draws the view's content. */
    virtual void paintContent (juce::Graphics& g) = 0;
    /** Called by every tick after the FIFO was drained into the history ring,
        also when numNew is 0. A view whose picture changed sets
        repaintRequested (the whole view repaints after this call), or
        repaints the changed area itself when that is smaller; new samples
        alone repaint nothing. */
    virtual void processNewSamples (int numNew) = 0;
    /** Called by the tick after a new sample rate was accepted. */
    virtual void sampleRateChanged() {}

    void paint (juce::Graphics& g) override;
    /** The 16 ms tick; public so tests can drive it without a message loop. */
    void timerCallback() override;

    /** Message thread: forwards to the FIFO's history rings. Allocates. */
    void setHistorySize (int n);
    /** Fades the phosphor image effect in or out over 20 ticks. */
    void setVisualEffectEnabled (bool on);

    double getSampleRate() const noexcept { return sampleRate; }
    float getEffectLevel() const noexcept { return effectLevel; }
    /** How many ticks repainted the whole view so far (a diagnostic for tests
        and the performance display). */
    int getRepaintedTicks() const noexcept { return repaintedTicks; }

protected:
    StereoSampleFifo fifo;
    /** The rate the view works with; written only by the tick. */
    double sampleRate = 44100.0;
    /** Set when the view's picture changed (from processNewSamples or any
        message-thread call): the next tick repaints the whole view and clears it. */
    bool repaintRequested = false;

private:
    void applyEffect (juce::Image& image, float level);

    std::atomic<double> pendingSampleRate { 0.0 };
    std::vector<float> vignetteColumns;
    std::array<float, 256> contrastTable {};
    bool contrastTableReady = false;
    juce::Random random;
    int effectFrame = 0;
    juce::Image effectImage;
    float effectLevel = 0.0f;
    float effectTarget = 0.0f;
    int repaintedTicks = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AudioVisualizerBase)
};

} // namespace orvanta
