// The header and footer bars' paint at the editor's default width (1100 logical
// pixels; header 40 high, footer 52), drawn at 1x and 2x. "cached" paints an
// unchanged bar, as when the view beneath it repaints through it: the pills
// only blit their cached images. "dirty" repaints every pill first, as a theme
// change or a relayout does, so every pill's image is drawn again.
// Goal: a bar frame well under 1 ms at 1x, so the bars never matter beside the
// views.

#include "editor/FooterBar.h"
#include "editor/HeaderBar.h"
#include "engine/OrvantaAudioProcessor.h"
#include "ui/OrvantaLookAndFeel.h"

#include <benchmark/benchmark.h>

namespace
{
constexpr int kWidth = 1100;
constexpr int kHeaderHeight = 40;
constexpr int kFooterHeight = 52;

/** A bar inside a holder magnified by the scale, painted into one image. */
struct BarRig
{
    BarRig (juce::Component& barToPaint, int height, int scale)
        : bar (barToPaint), target (juce::Image::ARGB, kWidth * scale, height * scale, true)
    {
        holder.setSize (kWidth * scale, height * scale);
        holder.addAndMakeVisible (bar);
        bar.setBounds (0, 0, kWidth, height);
        bar.setTransform (juce::AffineTransform::scale ((float) scale));
        paint();
    }

    ~BarRig() { holder.removeChildComponent (&bar); }

    void invalidateChildren()
    {
        for (auto* child : bar.getChildren())
            child->repaint();
    }

    void paint()
    {
        juce::Graphics g (target);
        holder.paintEntireComponent (g, false);
    }

    juce::Component& bar;
    juce::Component holder;
    juce::Image target;
};

void run (benchmark::State& state, BarRig& rig)
{
    const bool dirty = state.range (1) != 0;
    for (auto _ : state)
    {
        if (dirty)
            rig.invalidateChildren();
        rig.paint();
    }
}

void footerPaint (benchmark::State& state)
{
    const auto lookAndFeel = orvanta::getSharedLookAndFeel();
    orvanta::OrvantaAudioProcessor processor;
    orvanta::FooterBar footer (processor, processor.getParameters(), nullptr, nullptr);
    footer.setReferenceAvailable (true);
    footer.setReferenceSource (1, "Reference mix");
    footer.setViewMode ((int) state.range (2));
    BarRig rig (footer, kFooterHeight, (int) state.range (0));
    run (state, rig);
}

void headerPaint (benchmark::State& state)
{
    const auto lookAndFeel = orvanta::getSharedLookAndFeel();
    orvanta::HeaderBar header ([] {}, [] {});
    header.setUpdateInfo (true, "2.1.0");
    BarRig rig (header, kHeaderHeight, (int) state.range (0));
    run (state, rig);
}
} // namespace

BENCHMARK (footerPaint)
    ->ArgNames ({ "scale", "dirty", "view" })
    ->ArgsProduct ({ { 1, 2 }, { 0, 1 }, { 0, 2 } })
    ->Unit (benchmark::kMicrosecond)
    ->MinTime (0.5);

BENCHMARK (headerPaint)
    ->ArgNames ({ "scale", "dirty" })
    ->ArgsProduct ({ { 1, 2 }, { 0, 1 } })
    ->Unit (benchmark::kMicrosecond)
    ->MinTime (0.5);
