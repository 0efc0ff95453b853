#include "editor/OrvantaAudioProcessorEditor.h"

#include "editor/x11/X11HostKeyForwarder.h"

#include "services/DisplayStateIds.h"
#include "services/SettingsStore.h"
#include "ui/ThemePalette.h"
#include "visualizers/SpectrumSettingsStore.h"

#include <cmath>

namespace orvanta
{

namespace
{
constexpr float kMinUiScale = 0.5f;
constexpr float kMaxUiScale = 2.0f;
constexpr float kDecayTolerance = 0.001f;
constexpr float kSlopeTolerance = 0.01f;
constexpr int kFirstFftOrder = 8;
constexpr int kOverlapFactors[] = { 2, 4, 8, 16, 32, 64 };

/** Nearest integer, ties to even (the current rounding mode of the FPU). */
int roundToNearestEven (float value)
{
    return (int) std::nearbyint (value);
}

const char* viewModeName (ViewMode mode)
{
    switch (mode)
    {
        case ViewMode::Spectrum: return "Spectrum";
        case ViewMode::Oscilloscope: return "Oscilloscope";
        case ViewMode::Waterfall: break;
    }
    return "Waterfall";
}
} // namespace


void repaintRecursively (juce::Component& component)
{
    component.repaint();
    for (auto* child : component.getChildren())
        repaintRecursively (*child);
}

void resizeRecursively (juce::Component& component)
{
    for (auto* child : component.getChildren())
    {
        child->resized();
        resizeRecursively (*child);
    }
}

//==============================================================================
OrvantaAudioProcessorEditor::ContentRoot::ContentRoot()
{
    setComponentID ("orvanta.contentRoot");
}

void OrvantaAudioProcessorEditor::ContentRoot::resized()
{
    if (onResized != nullptr)
        onResized();
}

//==============================================================================
OrvantaAudioProcessorEditor::OrvantaAudioProcessorEditor (OrvantaAudioProcessor& p)
    : juce::AudioProcessorEditor (p),
      audioProcessor (p),
      xErrorGuard (KeyboardEngagement::isHostedWrapper (p.wrapperType) ? X11ErrorGuard::acquire() : nullptr),
      keyboardRouter (KeyboardRouter::acquire()),
      keyboardEngagement (*this, KeyboardEngagement::isHostedWrapper (p.wrapperType)),
      editorModals (*this),
      keyboardFocusReturn (*this, true),
      hostKeyForwarding (keyboardEngagement.hosted,
                         keyboardEngagement.hosted ? std::make_unique<X11HostKeyForwarder> (*this) : nullptr),
      sharedLookAndFeel (getSharedLookAndFeel()),
      lufsPanel (p),
      referencePanel (p.referencePlayer, p),
      presetManager (p.getParameters())
{
    if (xErrorGuard != nullptr)
        audioProcessor.keepUntilDestroyed (xErrorGuard);
    // The dialog took the keyboard from the editor the user had clicked into:
    // once it is back, the editor's keys are the editor's again.
    if (keyboardEngagement.hosted)
        keyboardFocusReturn.onReturned = [this] { keyboardEngagement.engaged = true; };
    editorModals.onOpened = [this] (juce::Component& modal) {
        if (keyboardRouter != nullptr)
            keyboardRouter->addDialog (modal, *this);
        keyboardFocusReturn.follow (modal);
    };
    keyboardFocusReturn.isOwnModal = [this] (const juce::Component& modal) { return editorModals.owns (modal); };
    keyboardFocusReturn.isAnotherEditorsModal = [this] (const juce::Component& modal) {
        return editorModals.isAnotherEditors (modal);
    };

    // The store maps any theme other than Dark or Light to Balanced, and any
    // text scale that is no finite number above 0 to 1.0.
    setTheme (SettingsStore::getUiTheme());
    orvanta::setTextScale (SettingsStore::getTextScale());
    textScale = ThemePalette::textScale;
    if (&getLookAndFeel() != &sharedLookAndFeel->lookAndFeel)
        setLookAndFeel (&sharedLookAndFeel->lookAndFeel);
    // The views were built before the stored theme was applied.
    refreshTheme();

    addAndMakeVisible (contentRoot);
    contentRoot.onResized = [this] { layoutContent (contentRoot.getLocalBounds()); };
    contentRoot.addAndMakeVisible (spectrumAnalyzer);
    contentRoot.addChildComponent (oscilloscopeView);
    contentRoot.addChildComponent (waterfallView);
    contentRoot.addAndMakeVisible (hintBar);

    hintManager.setListener ([this] (const HintManager::HintContent& content) { hintBar.setHint (content); });
    hintManager.setDefaultContent ("HOVER", "To see tooltips");

    // Registered under the registry's full lock; removed again in the
    // destructor before any view dies.
    const double sampleRate = audioProcessor.getSampleRate();
    audioProcessor.addAudioDataSink (&spectrumAnalyzer, SinkFeed::Analysis);
    audioProcessor.addAudioDataSink (&oscilloscopeView, SinkFeed::Analysis);
    audioProcessor.addAudioDataSink (&waterfallView, SinkFeed::Analysis);
    audioProcessor.addGhostDataSink (&spectrumAnalyzer);
    audioProcessor.addGhostDataSink (&oscilloscopeView);
    audioProcessor.addGhostDataSink (&waterfallView);
    spectrumAnalyzer.setSampleRate (sampleRate);
    oscilloscopeView.setSampleRate (sampleRate);
    waterfallView.setSampleRate (sampleRate);

    // The stereo panel always meters what goes into the monitoring chain,
    // also while the user listens to the reference.
    contentRoot.addChildComponent (stereoPanel);
    audioProcessor.addAudioDataSink (&stereoPanel, SinkFeed::Monitor);
    stereoPanel.setSampleRate (sampleRate);

    contentRoot.addChildComponent (lufsPanel);
    audioProcessor.addAudioDataSink (&lufsPanel, SinkFeed::Analysis);
    lufsPanel.setSampleRate (sampleRate);
    float scaleMin = LufsMeterPanel::kDefaultScaleMin, scaleMax = LufsMeterPanel::kDefaultScaleMax;
    SettingsStore::loadLufsScale (scaleMin, scaleMax);
    lufsPanel.setScaleRange (scaleMin, scaleMax);
    float target = LufsMeterPanel::kDefaultTarget;
    SettingsStore::loadLufsTarget (target);
    lufsPanel.setRelativeReference (target);
    lufsPanel.setRelativeMode (SettingsStore::getLufsRelative());
    lufsPanel.onRelativeModeChanged = [] (bool relative) { SettingsStore::setLufsRelative (relative); };
    lufsPanel.onTargetChanged = [] (float lufs) { SettingsStore::setLufsTarget (lufs); };

    stereoPanel.setGoniometerMode (static_cast<GoniometerMode> (SettingsStore::getGoniometerMode()));
    audioProcessor.resetLoudnessOnPlay.store (SettingsStore::getLufsResetOnPlay());

    contentRoot.addChildComponent (panelDivider);
    panelDivider.onDrag = [this] (float distance) { onDividerDragged (distance); };

    SpectrumSettingsStore::load (spectrumAnalyzer);
    if (waterfallView.followNyquist != spectrumAnalyzer.getFollowNyquist())
    {
        waterfallView.followNyquist = spectrumAnalyzer.getFollowNyquist();
        waterfallView.updateFrequencyRange();
        waterfallView.clearHistory();
    }
    syncHintBarPills();
    syncScopeTraceColours();

    // Not clamped here: the spectrum and the oscilloscope clamp to their own range.
    const float brightness = SettingsStore::getDisplayBrightness();
    spectrumAnalyzer.setBrightness (brightness);
    oscilloscopeView.setBrightness (brightness);
    waterfallView.brightness = juce::jlimit (0.0f, WaterfallView::kMaxBrightness, brightness);
    waterfallView.repaint();

    buildFooter();

    // Recorded before the state is read: a restore on another thread in
    // between then blocks storing until its change message is applied.
    stateGeneration = audioProcessor.stateGeneration.load (std::memory_order_acquire);
    adoptProcessorDisplayState();

    spectrumAnalyzer.setBandHints (SettingsStore::getBandHints());
    spectrumAnalyzer.setPianoKeyboard (SettingsStore::getPianoKeyboard());
    spectrumAnalyzer.setHighDpiRendering (SettingsStore::getHighDpiSpectrum());
    oscilloscopeView.setSplitView (SettingsStore::getSplitView());
    oscilloscopeView.setDbCursorEnabled (SettingsStore::getScopeDbCursor());
    spectrumAnalyzer.setSplitView (SettingsStore::getSplitSpectrum());

    spectrumAnalyzer.onFullscreenToggled = [this] (bool on) { setFullscreen (on); };
    // What the view asks to hear goes unchanged to the processor's audition filters.
    spectrumAnalyzer.onFrequencyAudition = [this] (bool on, float centreHz, float q) {
        audioProcessor.setAuditionBandPass (on, centreHz, q);
    };
    spectrumAnalyzer.onBandAudition = [this] (bool on, float centreHz, float q, bool reject) {
        audioProcessor.setAuditionFilter (on, centreHz, q, reject);
    };
    spectrumAnalyzer.onRangeChanged = [this] { SpectrumSettingsStore::save (spectrumAnalyzer); };

    presetManager.getDisplayState = [this] {
        return captureDisplayState != nullptr ? captureDisplayState() : juce::ValueTree();
    };
    presetManager.onParametersLoaded = [this] {
        if (auto* listener = audioProcessor.getParameterListener())
            listener->syncAll();
        footerBar->syncOutputEnableMarks();
    };
    presetManager.applyDisplayState = [this] (const juce::ValueTree& state) { applyDisplayState (state); };
    buildHeaderBar();
    barsBuilt = true;

    contentRoot.addChildComponent (referencePanel);
    referencePanel.getSampleRate = [this] { return audioProcessor.getSampleRate(); };
    lastSampleRate = audioProcessor.getSampleRate();
    referencePanel.isAuditioning = [this] { return audioProcessor.referenceListening.load(); };
    referencePanel.onStateChanged = [this] { storeDisplayState(); };
    referencePanel.onSourceChanged = [this] (ReferenceSource source) { setReferenceSource (source); };
    referencePanel.onClose = [this] { footerBar->toggleReferencePanel(); };
    referencePanel.onReferenceLoaded = [this] (bool loaded) {
        // A file the user loaded becomes the source; one restored from a saved
        // state keeps the saved source.
        if (loaded && ! referencePanel.loadedFromState)
            audioProcessor.referenceSource.exchange (ReferenceSource::File);
        updateSourceLabel();
    };
    layoutContent (contentRoot.getLocalBounds());

    wireOverlays();

    int sideWidth = kDefaultSideColumnWidth;
    SettingsStore::loadMeteringPanelState (sideWidth, meteringVisible, kDefaultSideColumnWidth);
    meteringPanelWidth = juce::jlimit (EditorLayout::kMinSideColumnWidth, EditorLayout::kMaxSideColumnWidth, sideWidth);
    // At most one side panel at start, the stereo panel first.
    lufsVisible = ! meteringVisible && SettingsStore::getLufsVisible();
    stereoPanel.setVisible (meteringVisible);
    lufsPanel.setVisible (lufsVisible);

    // The stored scale stays what the user chose; the editor applies what its
    // screen allows.
    const auto saved = SettingsStore::getEditorSize();
    fitToScreen (SettingsStore::getUiScale (1.0f), { juce::jlimit (kMinLogicalWidth, kMaxLogicalWidth, saved.width),
                                                     juce::jlimit (kMinLogicalHeight, kMaxLogicalHeight, saved.height) });
    setResizable (true, true);
    applySizeLimits();

    setWantsKeyboardFocus (true);

    hintBar.setHintManager (&hintManager);
    stereoPanel.setHintManager (&hintManager);
    lufsPanel.setHintManager (&hintManager);
    referencePanel.setHintManager (&hintManager);
    spectrumAnalyzer.hintManager = &hintManager;
    oscilloscopeView.hintManager = &hintManager;
    waterfallView.hintManager = &hintManager;
    finishFooterWiring();

    juce::Desktop::getInstance().addFocusChangeListener (this);
    startTimer (kTimerIntervalMs);
    audioProcessor.addChangeListener (this);
}

OrvantaAudioProcessorEditor::~OrvantaAudioProcessorEditor()
{
    // Its menus and dialogs go with it, as cancelled.
    editorModals.closeAll();
    setVisible (false);
    stopTimer();
    juce::Desktop::getInstance().removeFocusChangeListener (this);
    audioProcessor.removeChangeListener (this);
    removeMouseListener (&keyboardShortcuts);

    // The reference never sounds without an editor.
    audioProcessor.referenceListening.exchange (false);
    audioProcessor.getUpdateChecker().setCallback (nullptr);

    // Like every store, this one respects a restore the editor has not applied yet.
    storeDisplayState();
    presetManager.getDisplayState = nullptr;
    presetManager.applyDisplayState = nullptr;
    presetManager.onParametersLoaded = nullptr;

    // Ghost sinks first, then audio sinks: once each removal returns the audio
    // thread can no longer reach the view.
    audioProcessor.removeGhostDataSink (&waterfallView);
    audioProcessor.removeGhostDataSink (&oscilloscopeView);
    audioProcessor.removeGhostDataSink (&spectrumAnalyzer);
    audioProcessor.removeAudioDataSink (&lufsPanel);
    audioProcessor.removeAudioDataSink (&stereoPanel);
    audioProcessor.removeAudioDataSink (&waterfallView);
    audioProcessor.removeAudioDataSink (&oscilloscopeView);
    audioProcessor.removeAudioDataSink (&spectrumAnalyzer);

    hintManager.setListener (nullptr);
    spectrumAnalyzer.onFullscreenToggled = nullptr;
    spectrumAnalyzer.onFrequencyAudition = nullptr;
    referencePanel.getSampleRate = nullptr;
    referencePanel.isAuditioning = nullptr;
    referencePanel.onStateChanged = nullptr;
    referencePanel.onSourceChanged = nullptr;
    referencePanel.onClose = nullptr;
    referencePanel.onReferenceLoaded = nullptr;
    performanceDisplay.setProcessor (nullptr);

    SettingsStore::setEditorSize (roundToNearestEven ((float) getWidth() / uiScale),
                                  roundToNearestEven ((float) getHeight() / uiScale));
    SettingsStore::saveMeteringPanelState (meteringPanelWidth, meteringVisible);
    SettingsStore::setLufsVisible (lufsVisible);

    deleteOverlays();
    // Before the holder may destroy the look-and-feel.
    setLookAndFeel (nullptr);
}

//==============================================================================
void OrvantaAudioProcessorEditor::storeDisplayState()
{
    if (applyingState || presetManager.getDisplayState == nullptr
        || stateGeneration != audioProcessor.stateGeneration.load (std::memory_order_acquire))
        return;

    auto state = presetManager.getDisplayState();
    if (! state.isValid())
        return;
    state.setProperty (DisplayStateIds::presetName, presetManager.getCurrentPresetName(), nullptr);
    audioProcessor.setDisplayState (state);
}

void OrvantaAudioProcessorEditor::applyDisplayState (const juce::ValueTree& state)
{
    // A copy, so that what the apply triggers cannot reach the given tree.
    const auto copy = state.createCopy();
    const juce::ScopedValueSetter<bool> applying (applyingState, true);
    if (onApplyDisplayState != nullptr)
        onApplyDisplayState (copy);
}

void OrvantaAudioProcessorEditor::changeListenerCallback (juce::ChangeBroadcaster*)
{
    stateGeneration = audioProcessor.stateGeneration.load (std::memory_order_acquire);
    adoptProcessorDisplayState();
    footerBar->syncOutputEnableMarks();
}

void OrvantaAudioProcessorEditor::adoptProcessorDisplayState()
{
    const auto state = audioProcessor.getDisplayState();
    applyDisplayState (state);
    if (state.hasProperty (DisplayStateIds::presetName))
        presetManager.setCurrentPresetName (state.getProperty (DisplayStateIds::presetName).toString());
}

void OrvantaAudioProcessorEditor::timerCallback()
{
    keyboardShortcuts.pollReferenceAvailability();

    // Another editor or the preferences changed the process-wide text scale.
    if (ThemePalette::textScale != textScale)
        applyTextScale();

    if (headerBar != nullptr)
        headerBar->refreshPresetName();

    oscilloscopeView.setBpm (audioProcessor.hostBpm.load());

    const bool fileIsSource = isReferenceFileTheSource();
    if ((fileIsSource ? 1 : 0) != referenceIsSource || audioProcessor.sidechainActive.load() != lastSidechainActive)
        updateSourceLabel();

    // The loop is prepared again at a new host rate.
    if (const double rate = audioProcessor.getSampleRate(); rate != lastSampleRate)
    {
        lastSampleRate = rate;
        referencePanel.requestPlaybackBuffer();
    }
    updateFooterPlayingMark();

    storeDisplayState();
}

//==============================================================================
void OrvantaAudioProcessorEditor::paint (juce::Graphics& g)
{
    g.fillAll (ThemePalette::background);
}

void OrvantaAudioProcessorEditor::resized()
{
    contentRoot.setTransform ({});
    contentRoot.setBounds (0, 0, roundToNearestEven ((float) getWidth() / uiScale),
                           roundToNearestEven ((float) getHeight() / uiScale));
    contentRoot.setTransform (juce::AffineTransform::scale (uiScale));
    layoutContent (contentRoot.getLocalBounds());
}

void OrvantaAudioProcessorEditor::applySizeLimits()
{
    setResizeLimits (roundToNearestEven ((float) kMinLogicalWidth * uiScale),
                     roundToNearestEven ((float) kMinLogicalHeight * uiScale),
                     roundToNearestEven ((float) kMaxLogicalWidth * uiScale),
                     roundToNearestEven ((float) kMaxLogicalHeight * uiScale));
}

bool OrvantaAudioProcessorEditor::fitToScreen (float requested, juce::Point<int> logical)
{
    // What the container draws at the editor's scale fits the screen with the
    // editor, as if it were part of it.
    const juce::Point<int> scaled { scaledScreenAllowance.getLeftAndRight(), scaledScreenAllowance.getTopAndBottom() };
    const juce::Point<int> minimum { kMinLogicalWidth, kMinLogicalHeight };
    const auto area = ScreenFit::usableArea (*this, screenAllowance);
    requestedUiScale = requested;
    const float applied = ScreenFit::capScale (requested, minimum + scaled, area, kMinUiScale);
    const auto size = ScreenFit::logicalSizeWithin (logical + scaled, minimum + scaled, applied, area) - scaled;
    const int width = roundToNearestEven ((float) size.x * applied);
    const int height = roundToNearestEven ((float) size.y * applied);
    const bool scaleChanged = applied != uiScale;
    const bool changed = scaleChanged || width != getWidth() || height != getHeight();
    uiScale = applied;
    // The limits first: whoever follows the editor's size (the standalone
    // window) then finds them already at the new scale.
    applySizeLimits();
    setBounds (getX(), getY(), width, height);
    if (scaleChanged && onLookChanged != nullptr)
        onLookChanged();
    return changed;
}

juce::Point<int> OrvantaAudioProcessorEditor::getLogicalSize() const
{
    return { roundToNearestEven ((float) getWidth() / uiScale), roundToNearestEven ((float) getHeight() / uiScale) };
}

void OrvantaAudioProcessorEditor::setUiScale (float scale)
{
    if (! std::isfinite (scale))
        return;
    fitToScreen (juce::jlimit (kMinUiScale, kMaxUiScale, scale), getLogicalSize());
    resized();
}

void OrvantaAudioProcessorEditor::refitToScreen()
{
    if (fitToScreen (requestedUiScale, getLogicalSize()))
        resized();
}

void OrvantaAudioProcessorEditor::setFullscreen (bool shouldBeFullscreen)
{
    fullscreen = shouldBeFullscreen;
    resized();
}

juce::Component& OrvantaAudioProcessorEditor::currentView() noexcept
{
    switch (viewMode)
    {
        case ViewMode::Spectrum: return spectrumAnalyzer;
        case ViewMode::Waterfall: return waterfallView;
        case ViewMode::Oscilloscope: break;
    }
    return oscilloscopeView;
}

void OrvantaAudioProcessorEditor::layoutContent (juce::Rectangle<int> area)
{
    EditorLayout::Input input;
    input.area = area;
    input.fullscreen = fullscreen;
    input.stereoShown = meteringVisible;
    input.lufsShown = lufsVisible;
    input.referenceStripShown = referencePanelVisible;
    input.sideColumnWidth = meteringPanelWidth;
    const auto layout = EditorLayout::compute (input);

    const auto place = [] (juce::Component& component, const EditorLayout::Slot& slot) {
        if (slot.shown)
            component.setBounds (slot.bounds);
        component.setVisible (slot.shown);
    };

    hintBar.setBounds (layout.hintBar.bounds);
    if (headerBar != nullptr)
        place (*headerBar, layout.header);
    if (fullscreen)
    {
        for (juce::Component* view : { (juce::Component*) &spectrumAnalyzer, (juce::Component*) &oscilloscopeView,
                                       (juce::Component*) &waterfallView })
            view->setBounds (layout.view.bounds);
        stereoPanel.setVisible (false);
        lufsPanel.setVisible (false);
    }
    else
    {
        // The views that are not current keep their bounds; they are hidden.
        currentView().setBounds (layout.view.bounds);
        // A panel whose flag is clear was hidden by whoever cleared it.
        if (meteringVisible)
            place (stereoPanel, layout.stereoPanel);
        if (lufsVisible)
            place (lufsPanel, layout.lufsPanel);
    }
    place (referencePanel, layout.referenceStrip);
    if (footerBar != nullptr)
        place (*footerBar, layout.footer);
    place (panelDivider, layout.divider);
    placeOverlays (layout);
}

void OrvantaAudioProcessorEditor::setViewMode (ViewMode mode)
{
    if (mode == viewMode)
        return;
    viewMode = mode;

    if (auto* analytics = audioProcessor.getAnalyticsManager())
        analytics->trackEvent (AnalyticsEvent ("view_mode_changed", { { "mode", viewModeName (mode) } }));

    spectrumAnalyzer.setVisible (mode == ViewMode::Spectrum);
    oscilloscopeView.setVisible (mode == ViewMode::Oscilloscope);
    waterfallView.setVisible (mode == ViewMode::Waterfall);
    hintBar.setPillsVisible (mode == ViewMode::Spectrum);

    hintBar.repaint();
    if (barsBuilt)
        resized();
}

void OrvantaAudioProcessorEditor::onDividerDragged (float distance)
{
    // Dragging left (a positive distance) widens the side column.
    meteringPanelWidth = juce::jlimit (EditorLayout::kMinSideColumnWidth, EditorLayout::kMaxSideColumnWidth,
                                       meteringPanelWidth + roundToNearestEven (distance / uiScale));
    resized();
}

//==============================================================================
void OrvantaAudioProcessorEditor::refreshTheme()
{
    sharedLookAndFeel->lookAndFeel.applyPalette();
    if (footerBar != nullptr)
        footerBar->refreshThemeColours();
    spectrumAnalyzer.refreshThemeColours();
    oscilloscopeView.refreshThemeColours();
    waterfallView.refreshThemeColours();
    syncScopeTraceColours();
    repaintRecursively (*this);
    if (onLookChanged != nullptr)
        onLookChanged();
}

void OrvantaAudioProcessorEditor::syncScopeTraceColours()
{
    // The oscilloscope draws its comparison traces in its theme's ghost colour.
    oscilloscopeView.setTraceColours (spectrumAnalyzer.getMidColour(), spectrumAnalyzer.getSideColour());
}

void OrvantaAudioProcessorEditor::applyTextScale()
{
    textScale = ThemePalette::textScale;
    sendLookAndFeelChange();
    refreshTheme();
    if (isOpen (preferencePanel))
        preferencePanel->syncTextSizeSelection();
    resized();
    resizeRecursively (*this);
}

void OrvantaAudioProcessorEditor::applyHintBarChoice (const std::function<void()>& apply)
{
    apply();
    SpectrumSettingsStore::save (spectrumAnalyzer);
}

void OrvantaAudioProcessorEditor::syncHintBarPills()
{
    auto select = [] (DropdownPill& pill, int index) {
        pill.setSelectedIndex (index);
        pill.repaint();
    };

    // The pills only offer their own items, so no index is out of range.
    select (hintBar.fftPill, spectrumAnalyzer.getFftOrder() - kFirstFftOrder);
    hintBar.fftPill.onChange = [this] (int index) {
        applyHintBarChoice ([this, index] { spectrumAnalyzer.setFftOrder (kFirstFftOrder + index); });
    };

    select (hintBar.overlapPill, DropdownPill::overlapFactorToIndex (spectrumAnalyzer.getOverlapFactor()));
    hintBar.overlapPill.onChange = [this] (int index) {
        applyHintBarChoice ([this, index] { spectrumAnalyzer.setOverlapFactor (kOverlapFactors[index]); });
    };

    select (hintBar.decayPill, nearestDecayIndex (spectrumAnalyzer.getCurveDecay(), kDecayTolerance));
    hintBar.decayPill.onChange = [this] (int index) {
        applyHintBarChoice ([this, index] { spectrumAnalyzer.setCurveDecay (kDecayPresets[index]); });
    };

    select (hintBar.slopePill, nearestSlopeIndex (spectrumAnalyzer.getSlopeDb(), kSlopeTolerance));
    hintBar.slopePill.onChange = [this] (int index) {
        applyHintBarChoice ([this, index] { spectrumAnalyzer.setSlopeDb (kSlopePresets[index]); });
    };

    select (hintBar.smoothingPill, spectrumAnalyzer.getSmoothingMode());
    hintBar.smoothingPill.onChange = [this] (int index) {
        applyHintBarChoice ([this, index] { spectrumAnalyzer.setSmoothingMode (index); });
    };
}

//==============================================================================
void OrvantaAudioProcessorEditor::setReferenceListening (bool shouldListen)
{
    // Playback starts with listening.
    if (shouldListen && isReferenceFileTheSource() && referencePanel.isReferenceLoaded() && ! referencePanel.isPlaying())
        referencePanel.setPlaying (true);
    audioProcessor.referenceListening.exchange (shouldListen);
    spectrumAnalyzer.setListening (shouldListen);
}

void OrvantaAudioProcessorEditor::setReferenceSource (ReferenceSource source)
{
    audioProcessor.referenceSource.exchange (source);
    updateSourceLabel();
}

bool OrvantaAudioProcessorEditor::isReferenceFileTheSource() const
{
    return ! audioProcessor.isNonRealtime() && audioProcessor.referencePlayer.getLength() > 0
           && (audioProcessor.referenceSource.load() == ReferenceSource::File || ! audioProcessor.sidechainActive.load());
}

void OrvantaAudioProcessorEditor::updateSourceLabel()
{
    const bool fileIsSource = isReferenceFileTheSource();
    const bool sidechain = audioProcessor.sidechainActive.load();
    updateFooterSourceLabel (fileIsSource);
    referencePanel.setSourceState (fileIsSource ? ReferenceSource::File : ReferenceSource::Sidechain, sidechain);
    referenceIsSource = fileIsSource ? 1 : 0;
    lastSidechainActive = sidechain;
}

void OrvantaAudioProcessorEditor::setStereoPanelShown (bool shown)
{
    meteringVisible = shown;
    stereoPanel.setVisible (shown);
    if (meteringVisible && lufsVisible)
    {
        lufsVisible = false;
        lufsPanel.setVisible (false);
    }
    resized();
}

void OrvantaAudioProcessorEditor::setLufsPanelShown (bool shown)
{
    lufsVisible = shown;
    lufsPanel.setVisible (shown);
    if (meteringVisible && lufsVisible)
    {
        meteringVisible = false;
        stereoPanel.setVisible (false);
    }
    resized();
}

void OrvantaAudioProcessorEditor::setReferencePanelShown (bool shown)
{
    referencePanelVisible = shown;
    layoutContent (contentRoot.getLocalBounds());
    storeDisplayState();
}

//==============================================================================
bool OrvantaAudioProcessorEditor::isInterestedInFileDrag (const juce::StringArray& files)
{
    return containsSupportedAudioFile (files);
}

void OrvantaAudioProcessorEditor::fileDragEnter (const juce::StringArray&, int, int)
{
    dropOverlay.setBounds (contentRoot.getLocalBounds());
    dropOverlay.setVisible (true);
    dropOverlay.toFront (false);
}

void OrvantaAudioProcessorEditor::fileDragExit (const juce::StringArray&)
{
    dropOverlay.setVisible (false);
}

void OrvantaAudioProcessorEditor::filesDropped (const juce::StringArray& files, int, int)
{
    dropOverlay.setVisible (false);
    // The first usable file; the strip's test also turns away pipes and
    // devices named like audio files, whose reading would never end.
    for (const auto& path : files)
    {
        if (! isSupportedAudioFile (path))
            continue;
        if (! referencePanelVisible)
        {
            footerBar->setReferencePanelShown (true);
            referencePanelVisible = true;
            layoutContent (contentRoot.getLocalBounds());
        }
        // The load counts as the user's own, so the file becomes the source.
        referencePanel.loadedFromState = false;
        referencePanel.loadUserFile (path);
        return;
    }
}

//==============================================================================
void OrvantaAudioProcessorEditor::applyRendererPreference()
{
    // A Linux window offers one software renderer, so there the stored
    // preference changes nothing.
    auto* peer = getPeer();
    if (peer == nullptr || peer->getAvailableRenderingEngines().size() < 2)
        return;
    const int wanted = SettingsStore::getSoftwareRenderer() ? 0 : 1;
    if (peer->getCurrentRenderingEngine() != wanted)
    {
        peer->setCurrentRenderingEngine (wanted);
        repaintRecursively (*this);
    }
}

void OrvantaAudioProcessorEditor::parentHierarchyChanged()
{
    applyRendererPreference();
    // On screen at last: fit the display that shows the editor, which need
    // not be the main one it was sized for.
    if (getPeer() != nullptr)
        refitToScreen();
    if (audioProcessor.wrapperType == juce::AudioProcessor::wrapperType_Standalone)
        if (auto* window = dynamic_cast<juce::DocumentWindow*> (getTopLevelComponent());
            window != nullptr && ! window->isUsingNativeTitleBar())
        {
            // Recreating the window lays its content out at the window's size,
            // which the wrapper has not yet fitted to the editor: keep ours.
            const int width = getWidth(), height = getHeight();
            window->setUsingNativeTitleBar (true);
            setSize (width, height);
        }
    takeFocusOnceShown();
}

void OrvantaAudioProcessorEditor::visibilityChanged()
{
    takeFocusOnceShown();
}

// In the standalone program keys reach a component only once it has the
// keyboard focus, and nothing gives it by itself.
void OrvantaAudioProcessorEditor::takeFocusOnceShown()
{
    if (focusTaken || ! isShowing())
        return;
    focusTaken = true;
    grabKeyboardFocus();
}

// When the window that holds the editor gains the system focus, JUCE gives the
// keyboard focus to the window itself (the editor's own grab may come before
// the window's focus event and is then undone): pass it on to the editor.
void OrvantaAudioProcessorEditor::globalFocusChanged (juce::Component* focused)
{
    if (focused != nullptr && focused != this && focused->isParentOf (this) && isShowing())
        grabKeyboardFocus();
}

} // namespace orvanta
