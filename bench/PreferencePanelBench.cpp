// The preferences panel at the editor's size for it (620 x 550 logical
// pixels): one full paint of the panel showing a tab, at 1x and 2x, and the
// cost of opening it (reading the settings, building the seven pages and
// laying them out), which the user pays on every click on SETTINGS.
// The panel has no timer: it paints only when something in it changes.

#include "engine/OrvantaAudioProcessor.h"
#include "preferences/PreferencePanel.h"
#include "services/OnlineServiceConfig.h"
#include "ui/OrvantaLookAndFeel.h"
#include "views/OscilloscopeView.h"
#include "visualizers/SpectrumAnalyzer.h"

#include <benchmark/benchmark.h>

#include <cstdlib>

namespace
{
constexpr int kWidth = 620;
constexpr int kHeight = 550;

/** Points HOME at an empty folder while it lives, so opening the panel reads
    a settings file of its own and never the user's; and keeps the processor's
    online services quiet. */
struct TemporaryHome
{
    TemporaryHome()
        : offline (orvanta::OnlineServiceConfig {}), folder (juce::File::createTempFile ("orvanta-bench-home"))
    {
        folder.createDirectory();
        if (const char* home = std::getenv ("HOME"))
            previous = home;
        setenv ("HOME", folder.getFullPathName().toRawUTF8(), 1);
    }

    ~TemporaryHome()
    {
        setenv ("HOME", previous.toRawUTF8(), 1);
        folder.deleteRecursively();
    }

    orvanta::OnlineServiceConfig::ScopedOverride offline;
    juce::File folder;
    juce::String previous;
};

struct PanelRig
{
    PanelRig()
        : lookAndFeel (orvanta::getSharedLookAndFeel()),
          panel (&spectrum, processor.getParameters(), &spectrum, &scope, [] {})
    {
        panel.setBounds (0, 0, kWidth, kHeight);
    }

    TemporaryHome home;
    std::shared_ptr<orvanta::OrvantaLnfHolder> lookAndFeel;
    orvanta::OrvantaAudioProcessor processor;
    orvanta::SpectrumAnalyzer spectrum;
    orvanta::OscilloscopeView scope;
    orvanta::PreferencePanel panel;
};

void preferencePanelPaint (benchmark::State& state)
{
    PanelRig rig;
    rig.panel.showTab ((int) state.range (0));
    const int scale = (int) state.range (1);
    juce::Image target (juce::Image::ARGB, kWidth * scale, kHeight * scale, true);
    for (auto _ : state)
    {
        juce::Graphics g (target);
        g.addTransform (juce::AffineTransform::scale ((float) scale));
        rig.panel.paintEntireComponent (g, false);
    }
}

BENCHMARK (preferencePanelPaint)
    ->ArgNames ({ "tab", "scale" })
    ->ArgsProduct ({ { 0, 1, 2, 3, 5, 6 }, { 1, 2 } })
    ->Unit (benchmark::kMicrosecond)
    ->MinTime (1.0);

void preferencePanelOpen (benchmark::State& state)
{
    TemporaryHome home;
    auto lookAndFeel = orvanta::getSharedLookAndFeel();
    orvanta::OrvantaAudioProcessor processor;
    orvanta::SpectrumAnalyzer spectrum;
    orvanta::OscilloscopeView scope;
    for (auto _ : state)
    {
        orvanta::PreferencePanel panel (&spectrum, processor.getParameters(), &spectrum, &scope, [] {});
        panel.setBounds (0, 0, kWidth, kHeight);
        benchmark::DoNotOptimize (panel.getCurrentTab());
    }
}

BENCHMARK (preferencePanelOpen)->Unit (benchmark::kMillisecond)->MinTime (1.0);
} // namespace
