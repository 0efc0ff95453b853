// The display-state binding on the message thread. "capture" builds the tree
// the editor stores every 200 ms and on every host save; goal: well under
// 0.1 ms, so the timer's store never shows beside a view's frame. "apply"
// restores a whole tree of view settings (no reference file) and alternates
// between two trees, so every call changes every view, FFT sizes included:
// what a host restore or a preset load costs; goal: under one 16 ms frame.

#include "editor/UIController.h"
#include "engine/OrvantaAudioProcessor.h"
#include "services/DisplayState.h"
#include "services/DisplayStateIds.h"

#include <benchmark/benchmark.h>

namespace
{
namespace Ids = orvanta::DisplayStateIds;

struct ControllerRig
{
    orvanta::OrvantaAudioProcessor processor;
    orvanta::SpectrumAnalyzer spectrum;
    orvanta::OscilloscopeView scope;
    orvanta::WaterfallView waterfall;
    orvanta::FooterBar footer { processor, processor.getParameters(), &spectrum, &scope };
    orvanta::HintBar hintBar;
    orvanta::ReferencePanel referencePanel { processor.referencePlayer, processor };
    orvanta::UIController controller { footer,
                                       spectrum,
                                       scope,
                                       waterfall,
                                       hintBar,
                                       referencePanel,
                                       [this] { return processor.referenceSource.load(); },
                                       [this] (orvanta::ReferenceSource s) { processor.referenceSource.exchange (s); } };

    ControllerRig()
    {
        footer.onChannelModeChanged = [this] (int mode) { waterfall.setChannelMode (mode); };
        footer.onGhostVisibleChanged = [this] (bool visible) { waterfall.setSplitView (visible); };
    }
};

/** The default tree without the reference file, or every view value changed. */
juce::ValueTree makeViewTree (bool changed)
{
    auto tree = orvanta::DisplayState::createDefault();
    tree.removeProperty (Ids::refFilePath, nullptr);
    if (changed)
    {
        tree.setProperty (Ids::channelMode, 1, nullptr);
        tree.setProperty (Ids::vScale, 3, nullptr);
        tree.setProperty (Ids::timeDivision, 5, nullptr);
        tree.setProperty (Ids::primaryVisible, false, nullptr);
        tree.setProperty (Ids::ghostVisible, false, nullptr);
        tree.setProperty (Ids::infinitePeak, true, nullptr);
        tree.setProperty (Ids::wtfFftIndex, 2, nullptr);
        tree.setProperty (Ids::wtfScrollSpeed, 3, nullptr);
        tree.setProperty (Ids::wtfReassign, false, nullptr);
        tree.setProperty (Ids::wtfColorScheme, 2, nullptr);
        tree.setProperty (Ids::fftOrder, 15, nullptr);
        tree.setProperty (Ids::overlapFactor, 16, nullptr);
        tree.setProperty (Ids::curveDecay, 0.85, nullptr);
        tree.setProperty (Ids::slope, 4.5, nullptr);
        tree.setProperty (Ids::smoothing, 2, nullptr);
    }
    return tree;
}

void captureState (benchmark::State& state)
{
    ControllerRig rig;
    for (auto _ : state)
        benchmark::DoNotOptimize (rig.controller.captureState (0));
}

void applyViewState (benchmark::State& state)
{
    ControllerRig rig;
    const juce::ValueTree trees[] = { makeViewTree (false), makeViewTree (true) };
    size_t next = 0;
    for (auto _ : state)
    {
        rig.controller.applyState (trees[next], {});
        next = 1 - next;
    }
}
} // namespace

BENCHMARK (captureState)->Unit (benchmark::kMicrosecond);
BENCHMARK (applyViewState)->Unit (benchmark::kMicrosecond);
