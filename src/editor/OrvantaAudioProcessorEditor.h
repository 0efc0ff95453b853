#pragma once

#include "editor/AboutPanel.h"
#include "editor/DropOverlay.h"
#include "editor/EditorLayout.h"
#include "editor/FooterBar.h"
#include "editor/HeaderBar.h"
#include "editor/KeyboardShortcuts.h"
#include "editor/UIController.h"
#include "editor/HintBar.h"
#include "editor/HintBarPresets.h"
#include "editor/HostKeyForwarding.h"
#include "editor/EditorModals.h"
#include "editor/KeyboardEngagement.h"
#include "editor/x11/KeyboardFocusReturn.h"
#include "editor/x11/KeyboardRouter.h"
#include "editor/x11/X11ErrorGuard.h"
#include "editor/OverlaySlot.h"
#include "editor/PanelBackdrop.h"
#include "editor/PerformanceDisplay.h"
#include "editor/ScreenFit.h"
#include "editor/SpaceInvadersOverlay.h"
#include "editor/ViewMode.h"
#include "engine/OrvantaAudioProcessor.h"
#include "preferences/PreferencePanel.h"
#include "services/PresetManager.h"
#include "ui/Dividers.h"
#include "ui/HintManager.h"
#include "ui/OrvantaLookAndFeel.h"
#include "views/CalibrationPanel.h"
#include "views/LufsMeterPanel.h"
#include "views/OscilloscopeView.h"
#include "views/ReferencePanel.h"
#include "views/StereoMeteringPanel.h"
#include "views/WaterfallView.h"
#include "visualizers/SpectrumAnalyzer.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>
#include <memory>

namespace orvanta
{

/** Repaints a component and then every descendant, depth first. */
void repaintRecursively (juce::Component& component);
/** Calls `resized` on each child and then recurses into it, depth first. */
void resizeRecursively (juce::Component& component);

/** The editor window of both deliverables.

    Every view, bar and panel is a child of one scaled component, the content
    root, which keeps the logical size (1100 x 600 at least) while the editor
    shows it magnified by the UI scale. The editor registers its views with the
    processor as audio and ghost sinks and removes them again before any of
    them dies.

    It keeps the processor's display state in step with the views: it stores
    its state on a 200 ms timer, when the host saves and when it closes, but
    only while the state generation it recorded is current, so an editor
    showing an older state never overwrites a restored one. Message thread
    only. */
class OrvantaAudioProcessorEditor : public juce::AudioProcessorEditor,
                                    public juce::ChangeListener,
                                    public juce::FileDragAndDropTarget,
                                    private juce::FocusChangeListener,
                                    private juce::Timer
{
public:
    /** The child that holds every component at logical size; the editor
        scales it by the UI scale. */
    class ContentRoot : public juce::Component
    {
    public:
        ContentRoot();
        std::function<void()> onResized;
        void resized() override;
    };

    explicit OrvantaAudioProcessorEditor (OrvantaAudioProcessor& processor);
    ~OrvantaAudioProcessorEditor() override;

    //==============================================================================
    // State exchange with the processor.

    /** Writes the views' current state and the preset name into the
        processor, unless a state is being applied, nothing can capture it yet,
        or a newer state was restored since this editor last applied one. */
    void storeDisplayState();

    /** Applies a deep copy of a display tree to the views; storing is
        suspended meanwhile (also across nested applies). */
    void applyDisplayState (const juce::ValueTree& state);

    /** Produces the views' current "Display" tree; empty until the binding of
        the views to the display state fills it. */
    std::function<juce::ValueTree()> captureDisplayState;
    /** Applies a "Display" tree to the views. */
    std::function<void (const juce::ValueTree&)> onApplyDisplayState;

    /** The processor announces a restored state: takes its generation, then
        applies its display state and preset name. */
    void changeListenerCallback (juce::ChangeBroadcaster*) override;

    //==============================================================================
    // Window, scale and layout.

    /** Places every child of the content root in `area` (its local bounds). */
    void layoutContent (juce::Rectangle<int> area);
    /** Rescales the window: the logical size stays, the window grows or
        shrinks with the scale. The scale applied is the one asked for, lowered
        where the editor would not fit its screen (see `ScreenFit`); the
        logical size shrinks where it would not fit at that scale. */
    void setUiScale (float scale);
    /** The scale applied to the content. */
    float getUiScale() const noexcept { return uiScale; }
    /** The scale asked for: the stored one, or the Display page's choice. */
    float getRequestedUiScale() const noexcept { return requestedUiScale; }

    /** Room the editor leaves free within its display's user area for what
        surrounds it on screen at a fixed size: a window's frame and title bar,
        a host's own bar. Counts from the next fit. */
    void setScreenAllowance (juce::BorderSize<int> allowance) noexcept { screenAllowance = allowance; }
    juce::BorderSize<int> getScreenAllowance() const noexcept { return screenAllowance; }
    /** Room around the editor, in logical pixels, that its container draws at
        the editor's scale (the standalone program's notice): it grows with the
        scale, so the fit counts it with the editor's own size. Counts from the
        next fit. */
    void setScaledScreenAllowance (juce::BorderSize<int> logical) noexcept { scaledScreenAllowance = logical; }
    juce::BorderSize<int> getScaledScreenAllowance() const noexcept { return scaledScreenAllowance; }
    /** Applies the requested scale again as far as the screen now allows: after
        the allowance changed, or on another display. */
    void refitToScreen();
    /** What the editor leaves free until its container says better: a title
        bar with a host's bar under it above, a frame on the other sides. */
    static juce::BorderSize<int> defaultScreenAllowance() noexcept { return { 64, 8, 8, 8 }; }
    /** Shows only the current view and the hint bar over the whole content. */
    void setFullscreen (bool shouldBeFullscreen);
    bool isFullscreen() const noexcept { return fullscreen; }
    /** Switches the main view; the same mode again does nothing. */
    void setViewMode (ViewMode mode);
    ViewMode getViewMode() const noexcept { return viewMode; }

    /** Re-applies the palette and the views' theme colours, then repaints. */
    void refreshTheme();
    /** The theme, the text size or the applied UI scale changed: for what
        surrounds the editor on screen and draws like it (the standalone
        program's notice), which the editor's own repaints do not reach. */
    std::function<void()> onLookChanged;
    /** Adopts the global text scale: look-and-feel change, theme refresh, layout. */
    void applyTextScale();
    /** Selects the hint bar's pills from the spectrum's FFT settings and
        fills their change callbacks. */
    void syncHintBarPills();

    /** Chooses the window's rendering engine from the stored preference, when
        the window offers more than one. */
    void applyRendererPreference();

    /** Listens to the comparison signal or not: the processor's flag and the
        spectrum's mirror of it; switching on with the reference file as the
        source starts its playback. */
    void setReferenceListening (bool shouldListen);
    /** Chooses the comparison source, then relabels it. */
    void setReferenceSource (ReferenceSource source);
    /** Shows the source in effect on the reference strip's source buttons. */
    void updateSourceLabel();
    /** The reference file is the comparison source: not rendering offline, a
        loaded playback buffer, and either the file chosen or no sidechain. */
    bool isReferenceFileTheSource() const;
    /** The side column's two switches (the footer's STEREO and LUFS pills):
        each shows or hides its panel, and showing one hides the other. */
    void setStereoPanelShown (bool shown);
    void setLufsPanelShown (bool shown);
    bool isStereoPanelShown() const noexcept { return meteringVisible; }
    bool isLufsPanelShown() const noexcept { return lufsVisible; }
    /** Shows or hides the reference strip, lays out and stores the state. */
    void setReferencePanelShown (bool shown);
    bool isReferencePanelShown() const noexcept { return referencePanelVisible; }
    /** Copies the spectrum's mid and side colours into the oscilloscope. */
    void syncScopeTraceColours();

    //==============================================================================
    // Files dropped on the editor load as the reference.
    bool isInterestedInFileDrag (const juce::StringArray& files) override;
    void fileDragEnter (const juce::StringArray& files, int x, int y) override;
    void fileDragExit (const juce::StringArray& files) override;
    void filesDropped (const juce::StringArray& files, int x, int y) override;

    int getSideColumnWidth() const noexcept { return meteringPanelWidth; }
    float getTextScale() const noexcept { return textScale; }
    int getStateGeneration() const noexcept { return stateGeneration; }

    ContentRoot& getContentRoot() noexcept { return contentRoot; }
    HintManager& getHintManager() noexcept { return hintManager; }
    const KeyboardEngagement& getKeyboardEngagement() const noexcept { return keyboardEngagement; }
    HostKeyForwarding& getHostKeyForwarding() noexcept { return hostKeyForwarding; }
    HintBar& getHintBar() noexcept { return hintBar; }
    PanelDivider& getPanelDivider() noexcept { return panelDivider; }
    PresetManager& getPresetManager() noexcept { return presetManager; }
    SpectrumAnalyzer& getSpectrumAnalyzer() noexcept { return spectrumAnalyzer; }
    OscilloscopeView& getOscilloscopeView() noexcept { return oscilloscopeView; }
    WaterfallView& getWaterfallView() noexcept { return waterfallView; }
    StereoMeteringPanel& getStereoPanel() noexcept { return stereoPanel; }
    LufsMeterPanel& getLufsPanel() noexcept { return lufsPanel; }
    ReferencePanel& getReferencePanel() noexcept { return referencePanel; }

    void parentHierarchyChanged() override;
    void visibilityChanged() override;
    void paint (juce::Graphics& g) override;
    void resized() override;

    /** The 200 ms tick; public so tests can drive it without a message loop. */
    void timerCallback() override;

    static constexpr int kMinLogicalWidth = 1100;
    static constexpr int kMinLogicalHeight = 600;
    static constexpr int kMaxLogicalWidth = 2200;
    static constexpr int kMaxLogicalHeight = 1200;
    static constexpr int kDefaultSideColumnWidth = 180;

private:
    /** The processor's display state and its preset name, applied. */
    void adoptProcessorDisplayState();
    void applySizeLimits();
    /** Applies `requested` as far as the screen allows, at a logical size no
        larger than `logical`; returns whether the scale or the size changed. */
    bool fitToScreen (float requested, juce::Point<int> logical);
    /** The editor's size in logical pixels: its size over the applied scale. */
    juce::Point<int> getLogicalSize() const;
    /** The view shown for the current mode. */
    juce::Component& currentView() noexcept;
    void onDividerDragged (float distance);
    /** A pill's choice goes to the spectrum and the settings file. */
    void applyHintBarChoice (const std::function<void()>& apply);
    void takeFocusOnceShown();
    void globalFocusChanged (juce::Component* focused) override;

    static constexpr int kTimerIntervalMs = 200;

    OrvantaAudioProcessor& audioProcessor;
    /** In a plug-in host: X errors on the plug-in's own X connection never
        reach the host's handler. Its processor keeps it too, past this
        editor, since a host may deliver window events after it closed. */
    std::shared_ptr<X11ErrorGuard> xErrorGuard;
    /** Where each key goes: to the window it was delivered to (null without
        an X display). */
    std::shared_ptr<KeyboardRouter> keyboardRouter;
    /** Whether keys may be taken from a plug-in host (read by the key handling). */
    KeyboardEngagement keyboardEngagement;
    /** The menus and dialogs the editor opened. */
    EditorModals editorModals;
    /** The keyboard comes back after a menu or a dialog of the editor's own. */
    KeyboardFocusReturn keyboardFocusReturn;
    /** In a plug-in host: the keys the editor leaves go on to the host's window. */
    HostKeyForwarding hostKeyForwarding;
    // The process's shared look-and-feel, kept for the editor's whole life.
    std::shared_ptr<OrvantaLnfHolder> sharedLookAndFeel;
    ContentRoot contentRoot;
    float uiScale = 1.0f;
    float requestedUiScale = 1.0f;
    juce::BorderSize<int> screenAllowance = defaultScreenAllowance();
    juce::BorderSize<int> scaledScreenAllowance;
    float textScale = 1.0f;
    HintManager hintManager;
    SpectrumAnalyzer spectrumAnalyzer;
    OscilloscopeView oscilloscopeView;
    WaterfallView waterfallView;
    ViewMode viewMode = ViewMode::Spectrum;
    StereoMeteringPanel stereoPanel;
    bool meteringVisible = false;
    LufsMeterPanel lufsPanel;
    bool lufsVisible = false;
    ReferencePanel referencePanel;
    bool referencePanelVisible = false;
    int meteringPanelWidth = kDefaultSideColumnWidth;
    PresetManager presetManager;
    HintBar hintBar;
    PanelDivider panelDivider;
    HintManager::Handle noticeHandle;
    int stateGeneration = 0;
    bool applyingState = false;
    bool fullscreen = false;
    int referenceIsSource = 0;
    bool lastSidechainActive = false;
    double lastSampleRate = 0.0;
    /** Set where the constructor has every bar: view switches lay out from then on. */
    bool barsBuilt = false;
    bool focusTaken = false;

    //==============================================================================
    // Header bar: placement, its callbacks, the preset actions, the help links
    // and the update notice.
public:
    HeaderBar* getHeaderBar() noexcept { return headerBar.get(); }

    /** Opens the "Save Preset" dialog: the name field starts with the current
        preset's name, empty for "Init". Returns at once. */
    void showSavePresetDialog();
    /** What the dialog's "Save" does with the typed text: saves under the
        trimmed name and sends "preset_saved"; a refused or failed save shows
        the reason as a notice instead. Nothing happens for a blank name. */
    void savePresetFromDialog (const juce::String& typedName);

    /** Called with the dialog's result, 1 (Save) or 0, and the typed text. */
    using SaveDialogCompletion = std::function<void (int result, const juce::String& typedName)>;
    /** Shows the save dialog with the field's initial text; tests replace it
        to run without a display. */
    using SaveDialogLauncher = std::function<void (const juce::String& initialName, SaveDialogCompletion)>;
    SaveDialogLauncher launchSaveDialog;

    /** The dialog as the default launcher shows it: the field "name", "Save"
        on Return, "Cancel" on Escape. The caller owns the window. */
    static std::unique_ptr<juce::AlertWindow> createSavePresetDialog (const juce::String& initialName,
                                                                      juce::Component* associatedComponent);

    /** The download and documentation pages, on the maker's web site. */
    static juce::URL getDownloadPageUrl();
    static juce::URL getManualPageUrl();

    /** Label of the notices about presets. */
    static constexpr const char* kPresetNoticeLabel = "PRESET";
    /** How long a notice about a refused save stays. */
    static constexpr int kPresetNoticeMs = 4000;

private:
    /** Builds the header bar, hands it the preset manager and fills its callbacks. */
    void buildHeaderBar();
    /** The default save dialog: a modal window on the desktop. */
    void showSaveDialogWindow (const juce::String& initialName, SaveDialogCompletion done);

    std::unique_ptr<HeaderBar> headerBar;

    //==============================================================================
    // Footer bar, display-state binding and shortcut actions (EditorFooterWiring.cpp).
public:
    FooterBar& getFooterBar() noexcept { return *footerBar; }
    KeyboardShortcuts& getKeyboardShortcuts() noexcept { return keyboardShortcuts; }
    /** The footer's channel-mode report: the waterfall follows, and the
        choice is counted as a usage event. */
    void handleChannelModeChanged (int mode);
    /** Keys go to the shortcut table unless a plug-in host keeps them; a bare
        Ctrl tap switches listening. In a plug-in host, a key left unhandled
        (and its release) goes on to the host's window. */
    bool keyPressed (const juce::KeyPress& key) override;
    bool keyStateChanged (bool isKeyDown) override;
    void modifierKeysChanged (const juce::ModifierKeys& modifiers) override;

private:
    void buildFooter();
    void finishFooterWiring();
    void updateFooterSourceLabel (bool fileIsSource);
    void updateFooterPlayingMark();
    void fillShortcutCallbacks();
    /** A comparison source appeared or went away: ghost trace, GHOST pill,
        listening and the source label follow. */
    void handleReferenceAvailabilityChanged (bool available);
    PillState readPillState() const;
    /** Keys stay the host's until the user clicks into the editor, or the
        shortcuts are switched off. */
    bool shortcutsHeldBack() const;
    /** Whether the editor itself takes the key (`keyPressed` without the
        forwarding to the host). */
    bool takeKey (const juce::KeyPress& key, const juce::Component* focused);

    KeyboardShortcuts keyboardShortcuts;
    std::unique_ptr<FooterBar> footerBar;
    // Binds the footer, the views, the hint bar and the reference strip to the
    // display state; it refers to all of them, so it goes first.
    std::unique_ptr<UIController> uiController;

    //==============================================================================
    // Overlays: the settings, calibration and about panels over their backdrop,
    // the hidden game, the drop prompt, the performance display and the snapshot.
public:
    /** Opens the settings panel, or cancels it (reverting its pages) when open. */
    void togglePreferencesPanel();
    /** Opens the calibration panel, or closes it when open. */
    void toggleCalibrationPanel();
    /** Opens the about panel, or closes it when open. */
    void toggleAboutPanel();
    /** Opens the game over the whole content, or closes it when open. */
    void toggleGame();
    /** Deletes the game from a posted message; the game stays visible until
        then, and a message meant for an earlier opening deletes nothing. */
    void closeGameAsync();
    /** Writes a PNG of the content into the snapshot folder and says so in
        the hint bar; refused while an overlay is open. */
    void takeSnapshot();

    /** The editor's key handling while the game is open: Escape alone closes
        it; every key is consumed. False when the game is closed. */
    bool gameConsumesKey (const juce::KeyPress& key);
    /** Escape alone cancels the open settings panel, or else closes the open
        calibration panel; returns whether it did. */
    bool escapeClosesPanel (const juce::KeyPress& key);

    /** The overlays as they are now; null when closed. A panel that is
        closing is hidden and still held until its posted deletion runs. */
    PreferencePanel* getPreferencePanel() const noexcept { return preferencePanel.get(); }
    CalibrationPanel* getCalibrationPanel() const noexcept { return calibrationPanel.get(); }
    AboutPanel* getAboutPanel() const noexcept { return aboutPanel.get(); }
    PanelBackdrop* getPanelBackdrop() const noexcept { return panelBackdrop.get(); }
    SpaceInvadersOverlay* getGameOverlay() const noexcept { return gameOverlay.get(); }
    PerformanceDisplay& getPerformanceDisplay() noexcept { return performanceDisplay; }
    DropOverlay& getDropOverlay() noexcept { return dropOverlay; }

private:
    /** Constructor step: the performance display and the drop prompt. */
    void wireOverlays();
    /** Destructor step: the overlays go before anything they point to (the
        settings panel's pages reach the views and the key table), whatever
        the order of the members. */
    void deleteOverlays();
    /** Places whichever overlays exist; part of every layout. */
    void placeOverlays (const EditorLayout& layout);
    /** The settings panel's callbacks, filled at each opening. */
    void wirePreferencePanel (PreferencePanel& panel);
    /** A new backdrop for an opening, added below the panel about to be added. */
    void openBackdrop (OverlayOpening opening, std::function<void()> onClick);
    /** The close handler of a panel: hides it and its backdrop at once and
        deletes both from a posted message, if that opening is still held. */
    template <typename Panel>
    void closePanelLater (OverlaySlot<Panel> OrvantaAudioProcessorEditor::*slot);
    template <typename Panel>
    static bool isOpen (const OverlaySlot<Panel>& slot) noexcept
    {
        return slot && slot->isVisible();
    }

    OverlayOpening lastOverlayOpening = 0;
    OverlaySlot<PreferencePanel> preferencePanel;
    OverlaySlot<CalibrationPanel> calibrationPanel;
    OverlaySlot<AboutPanel> aboutPanel;
    OverlaySlot<PanelBackdrop> panelBackdrop;
    std::unique_ptr<SpaceInvadersOverlay> gameOverlay;
    PerformanceDisplay performanceDisplay;
    bool performanceVisible = false;
    DropOverlay dropOverlay { "Drop to load as reference" };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OrvantaAudioProcessorEditor)
};

} // namespace orvanta
