// What each key of the shortcut table does in the editor, and the key events
// the editor passes on to the table.

#include "editor/OrvantaAudioProcessorEditor.h"

#include "services/SettingsStore.h"

namespace orvanta
{

namespace
{
/** Selects the next item of a pill, wrapping at the end, without the pill's
    change message, and returns the new index. */
int selectNext (DropdownPill& pill, int count)
{
    const int next = (pill.getSelectedIndex() + 1) % count;
    pill.setSelectedIndex (next);
    pill.repaint();
    return next;
}

constexpr int kCycledChannelModes = 3;
} // namespace

PillState OrvantaAudioProcessorEditor::readPillState() const
{
    PillState state;
    state.frozen = spectrumAnalyzer.isFrozen();
    state.primary = footerBar->midButton.getToggleState();
    state.secondary = footerBar->sideButton.getToggleState();
    state.listening = footerBar->ghostButton.mark;
    state.stereo = footerBar->stereoButton.getToggleState();
    return state;
}

void OrvantaAudioProcessorEditor::handleReferenceAvailabilityChanged (bool available)
{
    footerBar->setReferenceAvailable (available);
    spectrumAnalyzer.setGhostActive (available);
    oscilloscopeView.setGhostActive (available);
    footerBar->setListenMark (false);
    // Whether a source appeared or went away, nobody listens to it unasked.
    setReferenceListening (false);
    updateSourceLabel();
}

void OrvantaAudioProcessorEditor::fillShortcutCallbacks()
{
    keyboardShortcuts.setSpectrumControls (&spectrumAnalyzer);

    // A trace pill's own toggle path, called directly: a synthetic click would
    // read the modifiers when its message arrives, and a Shift still held then
    // would mute the output instead.
    const auto togglePill = [] (ToggleButton& pill) {
        pill.setToggleState (! pill.getToggleState(), juce::dontSendNotification);
        if (pill.onToggle != nullptr)
            pill.onToggle();
    };
    // The hint bar's pills apply and save their value on a change; the shortcut
    // steps the pill and applies it the same way.
    const auto cycleHintPill = [] (DropdownPill& pill) {
        const int next = selectNext (pill, pill.getItems().size());
        if (pill.onChange != nullptr)
            pill.onChange (next);
    };

    KeyboardShortcuts::Callbacks c;
    c.isReferenceAvailable = [this] { return audioProcessor.secondaryActive.load(); };
    c.onListenChanged = [this] (bool listening) { setReferenceListening (listening); };
    c.onReferenceAvailabilityChanged = [this] (bool available) { handleReferenceAvailabilityChanged (available); };
    c.getPillState = [this] { return readPillState(); };
    c.setFrozen = [this] (bool frozen) {
        spectrumAnalyzer.setFrozen (frozen);
        oscilloscopeView.setFrozen (frozen);
        waterfallView.setFrozen (frozen);
        footerBar->freezeButton.setToggleState (frozen, juce::dontSendNotification);
    };
    c.togglePrimary = [this, togglePill] { togglePill (footerBar->midButton); };
    c.toggleSecondary = [this, togglePill] { togglePill (footerBar->sideButton); };
    c.togglePrimaryOutput = [this] { footerBar->toggleOutputEnable (false); };
    c.toggleSecondaryOutput = [this] { footerBar->toggleOutputEnable (true); };
    c.setListening = [this] (bool on) {
        footerBar->setListenMark (on);
        setReferenceListening (on);
    };
    c.toggleGhost = [this] { footerBar->setGhostPill (! footerBar->ghostButton.getToggleState()); };
    c.toggleHold = [this] {
        const bool hold = ! footerBar->holdButton.getToggleState();
        footerBar->holdButton.setToggleState (hold, juce::dontSendNotification);
        spectrumAnalyzer.setInfinitePeak (hold);
    };
    c.toggleFullscreen = [this] {
        setFullscreen (! fullscreen);
        spectrumAnalyzer.getFullscreenButton().setToggleState (fullscreen, juce::dontSendNotification);
    };
    c.cycleChannelMode = [this] {
        // Mono is reached only through the pill's menu; from it the cycle goes on to L/R.
        auto& pill = footerBar->channelModePill;
        const int next = (pill.getSelectedIndex() + 1) % kCycledChannelModes;
        pill.setSelectedIndex (next);
        pill.repaint();
        if (pill.onChange != nullptr)
            pill.onChange (next);
    };
    c.cycleSlope = [this, cycleHintPill] { cycleHintPill (hintBar.slopePill); };
    c.cycleDecay = [this, cycleHintPill] { cycleHintPill (hintBar.decayPill); };
    c.cycleOverlap = [this, cycleHintPill] { cycleHintPill (hintBar.overlapPill); };
    c.cycleFftSize = [this, cycleHintPill] { cycleHintPill (hintBar.fftPill); };
    c.setStereoPanelVisible = [this] (bool on) {
        setStereoPanelShown (on);
        footerBar->stereoButton.setToggleState (on, juce::dontSendNotification);
        footerBar->lufsButton.setToggleState (lufsVisible, juce::dontSendNotification);
    };
    c.cycleViewMode = [this] {
        const auto next = viewMode == ViewMode::Spectrum       ? ViewMode::Oscilloscope
                          : viewMode == ViewMode::Oscilloscope ? ViewMode::Waterfall
                                                               : ViewMode::Spectrum;
        setViewMode (next);
        footerBar->setViewMode (static_cast<int> (next));
    };
    c.toggleSpectralColoring = [this] {
        if (viewMode != ViewMode::Oscilloscope)
            return;
        const bool on = ! footerBar->spectralButton.getToggleState();
        footerBar->spectralButton.setToggleState (on, juce::dontSendNotification);
        oscilloscopeView.setSpectralColoring (on);
    };
    c.toggleSplitView = [this] {
        if (viewMode == ViewMode::Oscilloscope)
        {
            const bool split = ! oscilloscopeView.isSplitView();
            oscilloscopeView.setSplitView (split);
            SettingsStore::setSplitView (split);
        }
        else if (viewMode == ViewMode::Spectrum)
        {
            const bool split = ! spectrumAnalyzer.isSplitView();
            spectrumAnalyzer.setSplitView (split);
            SettingsStore::setSplitSpectrum (split);
        }
    };
    c.toggleReferencePanel = [this] { footerBar->toggleReferencePanel(); };
    c.takeSnapshot = [this] { takeSnapshot(); };
    keyboardShortcuts.setCallbacks (std::move (c));
    SettingsStore::loadKeyRemaps (keyboardShortcuts.keys);

    // Clicks and wheel turns anywhere in the editor end a Ctrl tap.
    addMouseListener (&keyboardShortcuts, true);
}

bool OrvantaAudioProcessorEditor::keyPressed (const juce::KeyPress& key)
{
    const auto* focused = juce::Component::getCurrentlyFocusedComponent();
    const bool handled = takeKey (key, focused);
    hostKeyForwarding.keyPressed (handled, KeyboardShortcuts::isTextEntry (focused));
    return handled;
}

bool OrvantaAudioProcessorEditor::takeKey (const juce::KeyPress& key, const juce::Component* focused)
{
    if (keyboardShortcuts.keyCapture == nullptr)
    {
        if (gameConsumesKey (key))
            return true;
        if (! (keyboardEngagement.hosted && ! keyboardEngagement.engaged) && escapeClosesPanel (key))
            return true;
        // In a plug-in host the keys stay the host's until the user clicks into the editor.
        if (shortcutsHeldBack())
            return false;
    }
    return keyboardShortcuts.handleKeyPress (key, focused);
}

bool OrvantaAudioProcessorEditor::keyStateChanged (bool isKeyDown)
{
    // Whatever the editor's state now, a key whose press went to the host
    // must come up there too.
    if (! isKeyDown)
        hostKeyForwarding.keyReleased();
    // The game polls its keys itself.
    if (gameOverlay != nullptr)
        return false;
    if (shortcutsHeldBack())
    {
        // A key pressed meanwhile still makes a Ctrl held with it a combination.
        if (isKeyDown)
            keyboardShortcuts.interruptCtrlTap();
        return false;
    }
    return keyboardShortcuts.handleKeyStateChanged (isKeyDown);
}

void OrvantaAudioProcessorEditor::modifierKeysChanged (const juce::ModifierKeys&)
{
    if (! shortcutsHeldBack())
        keyboardShortcuts.handleModifierKeys();
}

bool OrvantaAudioProcessorEditor::shortcutsHeldBack() const
{
    return (keyboardEngagement.hosted && ! keyboardEngagement.engaged)
           || ! SettingsStore::getKeyboardShortcutsEnabled();
}

} // namespace orvanta
