#pragma once

// Drives an oscilloscope the way the processor and the editor do: blocks into
// its sinks, the host transport after each block, and the 16 ms tick called
// directly (timers do not fire without a message loop).

#include "support/RepaintRecorder.h"
#include "views/OscilloscopeView.h"

#include <cmath>

namespace orvanta::test
{

/** Exposes what the view tells its base about repainting. */
class ProbedOscilloscope : public OscilloscopeView
{
public:
    using AudioVisualizerBase::repaintRequested;

    /** One tick as the base runs it, with the repaint request cleared first so
        that it shows only what this tick asked for: a whole repaint, or the
        areas the tick repainted itself. */
    bool tickAndReportRepaint()
    {
        auto& recorder = RepaintRecorder::installOn (*this);
        repaintRequested = false;
        processNewSamples (fifo.readIntoHistory());
        const bool repainted = repaintRequested || recorder.wholeRepaints > 0 || ! recorder.areas.empty();
        setCachedComponentImage (nullptr);
        return repainted;
    }
};

/** Columns of the trace image, of those left of `end` when given, without a
    single drawn pixel. */
inline int emptyColumns (const juce::Image& image, int end = -1)
{
    int empty = 0;
    for (int x = 0; x < (end < 0 ? image.getWidth() : end); ++x)
    {
        bool drawn = false;
        for (int y = 0; y < image.getHeight() && ! drawn; ++y)
            drawn = image.getPixelAt (x, y).getAlpha() != 0;
        empty += drawn ? 0 : 1;
    }
    return empty;
}

struct OscilloscopeRig
{
    static constexpr double kRate = 48000.0;
    static constexpr int kBlock = 768; // one 16 ms tick at 48 kHz

    OscilloscopeRig()
    {
        view.setBounds (0, 0, 862, 450); // an 800 x 400 plot at (40, 24)
        view.setVisible (true);
        view.setChannelMode (1);          // left and right: the ramp shows as it is
        view.setSampleRate (kRate);
        view.timerCallback();
    }

    /** `count` samples of the ramp (left = index, right = -index), then, when
        `withGhost`, the same samples of the ghost (its value twice the index),
        in the order the processor delivers them. */
    void push (int count, bool withGhost = false)
    {
        pushInput (count);
        if (withGhost)
            pushGhost (count);
    }

    void pushInput (int count)
    {
        juce::AudioBuffer<float> block (2, count);
        for (int i = 0; i < count; ++i)
        {
            const auto value = (float) (next + i);
            block.setSample (0, i, value);
            block.setSample (1, i, -value);
        }
        view.pushSamples (block);
        next += count;
    }

    /** The ghost of the last `count` input samples. */
    void pushGhost (int count)
    {
        juce::AudioBuffer<float> ghost (2, count);
        for (int i = 0; i < count; ++i)
        {
            const auto value = (float) (next - count + i);
            ghost.setSample (0, i, 2.0f * value);
            ghost.setSample (1, i, -2.0f * value);
        }
        view.pushGhostSamples (ghost);
    }

    /** A quarter-note position that lands exactly on sample `samples` at the
        view's tempo (a quarter of a sample late, so truncation cannot fall
        one short). */
    double ppqAt (double samples) const { return (samples + 0.25) * view.getBpm() / (60.0 * kRate); }

    /** Plays one block of `count` samples as the processor delivers it (its
        samples, the host playing at its last one shifted by
        `ppqShiftSamples`, then its ghost when `withGhost`), and ticks. */
    void playBlock (int count, double ppqShiftSamples = 0.0, bool withGhost = false)
    {
        pushInput (count);
        view.setTransportInfo (ppqAt ((double) next + ppqShiftSamples), true, 0.0, 0.0);
        if (withGhost)
            pushGhost (count);
        view.timerCallback();
    }

    ProbedOscilloscope view;
    juce::int64 next = 0;
};

} // namespace orvanta::test
