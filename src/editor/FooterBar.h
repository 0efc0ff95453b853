#pragma once

#include "editor/ViewMode.h"
#include "engine/EngineInterfaces.h"
#include "ui/Dividers.h"
#include "ui/DropdownPill.h"
#include "ui/HintManager.h"
#include "ui/ToggleButton.h"
#include "visualizers/VisualizerControls.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>
#include <functional>

namespace orvanta
{

/** The row of pills along the bottom of the editor: view and channel mode, the
    two traces and their audio outputs, the reference strip, the ghost trace and
    listening, freeze, and the controls of the one view that is shown.

    It drives the spectrum and the oscilloscope through their shared controls
    and the processor through `IChannelDisplayState` and the parameter tree;
    everything else (the editor, the waterfall, the oscilloscope's own
    controls) it reaches through callback members, each skipped while empty.

    Message thread only, except `parameterChanged`: a host may automate the
    output-enable parameters from its audio thread, so the listener only
    stores the new values in atomics and the bar's timer shows them. */
class FooterBar : public juce::Component,
                  private juce::AudioProcessorValueTreeState::Listener,
                  private juce::Timer
{
public:
    /** The oscilloscope's own controls. Reached through the owner so the bar
        depends only on the controls every view shares. */
    struct ScopeControls
    {
        /** Vertical scale factor: 0.5, 0.75, 1, 2 or 5. */
        std::function<void (float)> setVerticalScale;
        /** Time division 0..7 ("1/16" to "8bar"). */
        std::function<void (int)> setTimeDivision;
        std::function<void (bool)> setSpectralColoring;
    };

    /** The bar keeps references to everything it is given and owns none of it;
        either view may be null. */
    FooterBar (IChannelDisplayState& channelState, juce::AudioProcessorValueTreeState& parameters,
               ISpectrumControls* spectrum, IVisualizerControls* oscilloscope);
    ~FooterBar() override;

    // Reports to the owner, in the order the editor fills them.
    std::function<void (bool shown)> onReferencePanelToggled;
    std::function<void (bool listening)> onListenToggled;
    std::function<void (bool visible)> onGhostVisibleChanged;
    std::function<void (ViewMode)> onViewModeChanged;
    /** 0 "2k", 1 "4k", 2 "8k". */
    std::function<void (int index)> onWaterfallFftSizeChanged;
    /** 0 "JET", 1 "FIRE", 2 "VIRID", 3 "MONO". */
    std::function<void (int index)> onWaterfallColourMapChanged;
    /** 0 "30", 1 "60", 2 "120", 3 "240" rows per second. */
    std::function<void (int index)> onWaterfallSpeedChanged;
    std::function<void (bool on)> onWaterfallSharpenChanged;
    /** After both views were frozen or released. */
    std::function<void (bool frozen)> onFreezeChanged;
    /** After the bar updated its pills, both views and the processor. */
    std::function<void (int mode)> onChannelModeChanged;

    ScopeControls scopeControls;

    /** Hover help goes to this manager; none while it is null. */
    void setHintManager (HintManager* manager);

    /** Shows a view in the view pill and the pills that belong to it; no
        callback. Nothing happens for the current mode. */
    void setViewMode (int mode);
    int getViewMode() const noexcept { return viewMode; }
    bool isMono() const noexcept { return mono; }

    /** Both views show or hide the ghost trace; then `onGhostVisibleChanged`. */
    void setGhostVisible (bool visible);
    /** Sets the GHOST pill without its callback; the trace shows only while the
        pill is enabled. */
    void setGhostPill (bool on);
    /** Whether a comparison source exists: REF's mark, GHOST enabled, ghost trace. */
    void setReferenceAvailable (bool available);
    bool isReferenceAvailable() const noexcept { return referenceAvailable; }
    /** GHOST's mark: listening to the reference. */
    void setListenMark (bool on);
    /** kind 1 = the reference file (named `fileName`), anything else the sidechain. */
    void setReferenceSource (int kind, const juce::String& fileName);
    void setReferencePlaying (bool playing);
    bool isReferencePlaying() const noexcept { return referencePlaying; }
    /** Sets REF without its callback. */
    void setReferencePanelShown (bool shown);
    bool isReferencePanelShown() const noexcept { return referencePanelShown; }
    /** Flips the reference strip and reports it through `onReferencePanelToggled`. */
    void toggleReferencePanel();

    /** MID's and SIDE's marks from the output-enable parameters. */
    void syncOutputEnableMarks();
    /** Flips "outputSecondaryEnable" (or "outputPrimaryEnable"): values of at
        least 0.5 count as on. */
    void toggleOutputEnable (bool secondary);
    /** Shows what the parameter listener stored since the last call.
        Message thread; the bar's own timer calls it. */
    void applyPendingOutputMarks();

    void refreshThemeColours();
    void refreshSourceIcon();
    /** Shows the pills of the current view and channel mode. */
    void updatePillVisibility();

    /** "REF" + two spaces + the name, cut to 6 characters and "..." above 9
        characters, padded with spaces to 9. */
    static juce::String makeSourceLabel (const juce::String& name);

    /** The width the layout gives a dropdown pill: its current text, the
        chevron and its icon. */
    static int dropdownWidth (const DropdownPill& pill, float iconSize, int height);

    void paint (juce::Graphics&) override;
    void resized() override;
    void mouseMove (const juce::MouseEvent&) override;
    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;

    static constexpr float kFontHeight = 14.0f;
    static constexpr float kIconSize = 10.0f;
    static constexpr float kDotSize = 6.0f;
    static constexpr int kItemHeight = 28;
    static constexpr int kItemGap = 4;
    static constexpr int kDividerWidth = 12;
    static constexpr int kMarkPollIntervalMs = 30;
    static constexpr int kHoverPriority = HintManager::kHoverPriority;

    static const char* const kSourceNone;
    static const char* const kSourceSidechain;

    // Widgets, in the order they are built. The editor, the shortcuts and the
    // display-state binding read and switch them directly.
    DropdownPill viewPill;
    VerticalDivider divider1;
    DropdownPill channelModePill;
    ToggleButton midButton;
    ToggleButton sideButton;
    VerticalDivider divider2;
    ToggleButton refButton;
    ToggleButton ghostButton;
    VerticalDivider divider3;
    ToggleButton freezeButton;
    ToggleButton holdButton;
    VerticalDivider divider4;
    DropdownPill scopeScalePill;
    DropdownPill timeDivisionPill;
    ToggleButton spectralButton;
    VerticalDivider divider5;
    DropdownPill fftSizePill;
    DropdownPill colourMapPill;
    DropdownPill scrollSpeedPill;
    ToggleButton sharpButton;
    ToggleButton lufsButton;
    ToggleButton stereoButton;

private:
    void parameterChanged (const juce::String& parameterID, float newValue) override;
    void timerCallback() override;

    void handleChannelModeChange (int mode);
    void forEachView (const std::function<void (IVisualizerControls&)>& action);
    void updateMuteZoneHint (ToggleButton& pill, float x);
    void updateGhostZoneHint (float x);
    void postHint (const juce::String& label, const juce::String& text);
    void postFixedHint (juce::Component* child);

    IChannelDisplayState& channelState;
    juce::AudioProcessorValueTreeState& parameters;
    ISpectrumControls* spectrum;
    std::array<IVisualizerControls*, 2> views;

    int viewMode = 0;
    bool mono = false;
    bool referencePanelShown = false;
    bool referenceAvailable = false;
    int referenceSourceKind = 0;
    bool referencePlaying = false;
    HintManager* hintManager = nullptr;
    HintManager::Handle hoverHint;
    juce::Component* hoveredChild = nullptr;
    int hoveredZone = -1;

    /** What the parameter listener last saw of "outputPrimaryEnable" and
        "outputSecondaryEnable": kNoPendingMark, or 0 / 1. Written on any
        thread, taken on the message thread. */
    static constexpr int kNoPendingMark = -1;
    std::array<std::atomic<int>, 2> pendingMarks { { kNoPendingMark, kNoPendingMark } };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FooterBar)
};

} // namespace orvanta
