// The about panel's paint at 1x and 2x, and a snapshot of a 1100 x 600
// content root holding the spectrum view: rendering the 2200 x 1260 picture,
// encoding it as PNG, and the whole save (render, encode, write, rename).
// The snapshot blocks the message thread for its whole duration, so it should
// stay well under the time a click may take to answer (a few hundred ms).

#include "editor/AboutPanel.h"
#include "editor/SnapshotExporter.h"
#include "ui/OrvantaLookAndFeel.h"
#include "visualizers/SpectrumAnalyzer.h"

#include <benchmark/benchmark.h>

namespace
{
constexpr int kContentWidth = 1100;
constexpr int kContentHeight = 600;

void BM_AboutPanelPaint (benchmark::State& state)
{
    const auto lookAndFeel = orvanta::getSharedLookAndFeel();
    const auto scale = (int) state.range (0);
    orvanta::AboutPanel panel ("Version 1.3.3");
    panel.setVisible (true);
    juce::Image target (juce::Image::ARGB, panel.getWidth() * scale, panel.getHeight() * scale, true);
    for (auto _ : state)
    {
        juce::Graphics g (target);
        g.addTransform (juce::AffineTransform::scale ((float) scale));
        panel.paintEntireComponent (g, false);
    }
}
BENCHMARK (BM_AboutPanelPaint)->Arg (1)->Arg (2)->Unit (benchmark::kMicrosecond);

/** A content root with the spectrum view filling it, as the editor shows it. */
struct SnapshotRig
{
    SnapshotRig()
    {
        content.setSize (kContentWidth, kContentHeight);
        content.addAndMakeVisible (spectrum);
        spectrum.setBounds (content.getLocalBounds());
    }

    std::shared_ptr<orvanta::OrvantaLnfHolder> lookAndFeel = orvanta::getSharedLookAndFeel();
    juce::Component content;
    orvanta::SpectrumAnalyzer spectrum;
    const orvanta::SnapshotInfo info { "1.3.3", "Spectrum", "Mid/Side", "FFT 8192  |  Slope 4.5 dB/oct  |  -90..3 dB" };
};

void BM_SnapshotRender (benchmark::State& state)
{
    SnapshotRig rig;
    for (auto _ : state)
        benchmark::DoNotOptimize (orvanta::renderSnapshot (rig.content, rig.info));
}
BENCHMARK (BM_SnapshotRender)->Unit (benchmark::kMillisecond);

void BM_SnapshotEncode (benchmark::State& state)
{
    SnapshotRig rig;
    const auto image = orvanta::renderSnapshot (rig.content, rig.info);
    size_t bytes = 0;
    for (auto _ : state)
    {
        juce::MemoryOutputStream out;
        juce::PNGImageFormat().writeImageToStream (image, out);
        bytes = out.getDataSize();
    }
    state.counters["pngBytes"] = (double) bytes;
}
BENCHMARK (BM_SnapshotEncode)->Unit (benchmark::kMillisecond);

void BM_SnapshotSave (benchmark::State& state)
{
    SnapshotRig rig;
    const auto root = juce::File::createTempFile ("snapshot-bench");
    root.createDirectory();
    const auto saved = orvanta::snapshotBaseFolders();
    orvanta::snapshotBaseFolders() = [root] { return juce::Array<juce::File> { root }; };

    auto when = juce::Time (2026, 0, 1, 12, 0, 0, 0, true);
    for (auto _ : state)
    {
        benchmark::DoNotOptimize (orvanta::saveSnapshot (rig.content, rig.info, when));
        when += juce::RelativeTime::seconds (1.0);
    }

    orvanta::snapshotBaseFolders() = saved;
    root.deleteRecursively();
}
BENCHMARK (BM_SnapshotSave)->Unit (benchmark::kMillisecond);
} // namespace
