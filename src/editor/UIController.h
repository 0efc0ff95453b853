#pragma once

#include "editor/FooterBar.h"
#include "editor/HintBar.h"
#include "editor/PillState.h"
#include "editor/ViewMode.h"
#include "engine/EngineInterfaces.h"
#include "services/DisplayState.h"
#include "views/OscilloscopeControls.h"
#include "views/OscilloscopeView.h"
#include "views/ReferencePanel.h"
#include "views/WaterfallView.h"
#include "visualizers/SpectrumAnalyzer.h"

#include <juce_data_structures/juce_data_structures.h>

#include <array>
#include <functional>

namespace orvanta
{

/** Moves the display state (a "Display" tree) between the editor's widgets and
    views and the processor: `applyState` sets the footer's pills, the spectrum,
    the oscilloscope, the waterfall, the hint bar's analyser pills and the
    reference strip from a tree; `captureState` builds a complete tree from what
    they show now.

    It keeps no state of its own: every capture reads the widgets and views, so
    a capture right after an apply returns the applied values as the views
    normalised them. It owns nothing but the two reference-source functions.
    Message thread only. */
class UIController
{
public:
    /** The pill flags the keyboard shortcuts read; the editor fills it. One
        type with the shortcut table's. */
    using PillState = orvanta::PillState;

    /** Keeps references to everything but the two functions, which it owns.
        Both functions must be callable: the controller calls them unchecked. */
    UIController (FooterBar& footer, SpectrumAnalyzer& spectrum, OscilloscopeView& scope, WaterfallView& waterfall,
                  HintBar& hintBar, ReferencePanel& referencePanel,
                  std::function<ReferenceSource()> getReferenceSource,
                  std::function<void (ReferenceSource)> setReferenceSource);

    /** Applies every property the tree holds and leaves everything else as it
        is; an invalid or empty tree changes nothing. Values of the wrong type
        or out of range are read as a restored host state is (clamped, mapped,
        or ignored when they are no value at all). The MID, SIDE, channel-mode
        and REF changes run the footer's own callbacks, so the processor, the
        layout and the waterfall follow as after a click; the other pills are
        set without their callbacks. `onViewMode` (may be empty) receives the
        tree's view mode. */
    void applyState (const juce::ValueTree& state, const std::function<void (ViewMode)>& onViewMode);

    /** A new "Display" tree with all 27 properties in the table's order and
        declared types, read from the widgets and views now; `viewMode` is the
        editor's current view, stored as it is given. */
    juce::ValueTree captureState (int viewMode) const;

    std::function<ReferenceSource()> getReferenceSource;
    std::function<void (ReferenceSource)> setReferenceSource;

    /** The waterfall's FFT orders and scroll speeds (rows per second) behind
        the footer's pill indices. */
    static constexpr std::array<int, 3> kWaterfallFftOrders { 11, 12, 13 };
    static constexpr std::array<int, 4> kWaterfallRowsPerSecond { 30, 60, 120, 240 };

    /** How close a decay or tilt must be to a hint-bar item to select it. */
    static constexpr float kDecayTolerance = 0.001f;
    static constexpr float kSlopeTolerance = 0.01f;

private:
    // The rows of applyState, in the order they must run.
    void applyTracesAndChannelMode (const DisplayState::Values& values);
    void applyOscilloscope (const DisplayState::Values& values);
    void applyWaterfall (const DisplayState::Values& values);
    void applySpectrumAnalysis (const DisplayState::Values& values);
    void applyReference (const DisplayState::Values& values);

    FooterBar& footer;
    ISpectrumControls& spectrum;
    IFftSettings& fftSettings;
    IOscilloscopeControls& scope;
    WaterfallView& waterfall;
    HintBar& hintBar;
    ReferencePanel& referencePanel;

    JUCE_DECLARE_NON_COPYABLE (UIController)
};

} // namespace orvanta
