#pragma once

#include "support/RepaintRecorder.h"
#include "views/WaterfallView.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

namespace orvanta::test
{

/** The waterfall with its panes and row writes opened for tests, and the
    repaint request of each tick recorded before the base clears it. */
struct WaterfallProbe : WaterfallView
{
    using AudioVisualizerBase::fifo;
    using WaterfallView::ghostPane;
    using WaterfallView::mainPane;
    using WaterfallView::pushRow;
    using WaterfallView::resizePane;

    /** Records whether the tick repainted anything, the whole view or an
        area (unless the test installed a cached image of its own). */
    void processNewSamples (int numNew) override
    {
        auto* recorder = getCachedComponentImage() == nullptr ? &RepaintRecorder::installOn (*this) : nullptr;
        WaterfallView::processNewSamples (numNew);
        requestedRepaint = repaintRequested;
        if (recorder != nullptr)
        {
            requestedRepaint = requestedRepaint || recorder->wholeRepaints > 0 || ! recorder->areas.empty();
            setCachedComponentImage (nullptr);
        }
    }

    bool requestedRepaint = false;
};

/** The stored levels of a pane row by age: 0 the newest, 1 the one below. */
inline std::vector<float> paneRow (const WaterfallPane& pane, int age)
{
    const int w = pane.bounds.getWidth();
    const int h = pane.bounds.getHeight();
    if (w <= 0 || h <= 0 || pane.values.size() != (size_t) w * (size_t) h)
        return {};
    const int line = (pane.writeRow + age) % h;
    return { pane.values.begin() + (std::ptrdiff_t) line * w, pane.values.begin() + (std::ptrdiff_t) (line + 1) * w };
}

inline bool isEmptyRow (const std::vector<float>& row)
{
    return std::all_of (row.begin(), row.end(), [] (float v) { return v == WaterfallPane::kEmpty; });
}

inline int loudestColumn (const std::vector<float>& row)
{
    return (int) (std::max_element (row.begin(), row.end()) - row.begin());
}

/** A running sine (or silence), so consecutive blocks join without a step. */
struct ToneSource
{
    double rate = 48000.0;
    double hz = 1000.0;
    double amplitude = 0.5;
    double phase = 0.0;

    float next()
    {
        const float v = (float) (amplitude * std::sin (phase));
        phase += 2.0 * 3.141592653589793 * hz / rate;
        if (phase > 2.0 * 3.141592653589793)
            phase -= 2.0 * 3.141592653589793;
        return v;
    }
};

/** Pushes n samples of gen (the same on both channels) into the view's input,
    and optionally others into its comparison input, then runs one tick. */
inline void feedTick (WaterfallView& view, int n, const std::function<float()>& gen,
                      const std::function<float()>& ghostGen = {})
{
    juce::AudioBuffer<float> block (2, n);
    for (int i = 0; i < n; ++i)
    {
        const float v = gen();
        block.setSample (0, i, v);
        block.setSample (1, i, v);
    }
    view.pushSamples (block);
    if (ghostGen)
    {
        for (int i = 0; i < n; ++i)
        {
            const float v = ghostGen();
            block.setSample (0, i, v);
            block.setSample (1, i, v);
        }
        view.pushGhostSamples (block);
    }
    view.timerCallback();
}

/** 16 ms of audio at 48 kHz: what one tick brings. */
inline constexpr int kTickSamples = 768;

/** A host playing audio in real time at 48 kHz: it hands the view blocks of
    blockSize samples, each once its last sample is due, while the message
    thread ticks (every 16 ms unless a tick says otherwise). */
struct RealTimeHost
{
    /** What one tick did. */
    struct Tick
    {
        int rows = 0, analyses = 0;
    };

    RealTimeHost (WaterfallView& v, int samplesPerBlock, std::function<float()> source)
        : view (v), blockSize (samplesPerBlock), gen (std::move (source)), block (2, samplesPerBlock)
    {
    }

    /** `samples` of time pass: the blocks due by then arrive, then the tick runs. */
    Tick tick (int samples = kTickSamples)
    {
        deliverDue (samples);
        const int rowBefore = view.getMainPane().writeRow;
        const int analysedBefore = view.getAnalysedRowCount();
        view.timerCallback();
        const int height = std::max (1, view.getMainPane().image.getHeight());
        return { (rowBefore - view.getMainPane().writeRow + height) % height,
                 view.getAnalysedRowCount() - analysedBefore };
    }

    /** The message thread stalls: the audio of `ticks` ticks arrives, no tick runs. */
    void stall (int ticks)
    {
        for (int i = 0; i < ticks; ++i)
            deliverDue (kTickSamples);
    }

    WaterfallView& view;
    const int blockSize;
    std::function<float()> gen;
    juce::AudioBuffer<float> block;
    long long samplesElapsed = 0, samplesDelivered = 0;

private:
    void deliverDue (int samples)
    {
        samplesElapsed += samples;
        while (samplesDelivered + blockSize <= samplesElapsed)
        {
            for (int i = 0; i < blockSize; ++i)
            {
                const float v = gen();
                block.setSample (0, i, v);
                block.setSample (1, i, v);
            }
            view.pushSamples (block);
            samplesDelivered += blockSize;
        }
    }
};

} // namespace orvanta::test
