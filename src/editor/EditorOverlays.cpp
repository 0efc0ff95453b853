// The editor's overlays: the settings, calibration and about panels (one at a
// time, each over a click-catching backdrop), the hidden game, the drop
// prompt, the performance display and the snapshot command.

#include "editor/OrvantaAudioProcessorEditor.h"

#include "editor/SnapshotExporter.h"
#include "services/OnlineServiceConfig.h"

namespace orvanta
{

namespace
{
bool isEscapeAlone (const juce::KeyPress& key)
{
    const auto modifiers = key.getModifiers();
    return key.getKeyCode() == juce::KeyPress::escapeKey && ! modifiers.isShiftDown() && ! modifiers.isCtrlDown()
           && ! modifiers.isAltDown();
}
} // namespace

void OrvantaAudioProcessorEditor::wireOverlays()
{
    // Nothing in the program shows it; it samples from its own timer anyway.
    performanceDisplay.setProcessor (&audioProcessor);
    performanceDisplay.setVisible (performanceVisible);
    contentRoot.addChildComponent (performanceDisplay);
    contentRoot.addChildComponent (dropOverlay);
}

void OrvantaAudioProcessorEditor::deleteOverlays()
{
    gameOverlay.reset();
    preferencePanel.reset();
    calibrationPanel.reset();
    aboutPanel.reset();
    panelBackdrop.reset();
}

void OrvantaAudioProcessorEditor::placeOverlays (const EditorLayout& layout)
{
    performanceDisplay.setBounds (layout.performanceDisplay);
    if (panelBackdrop)
        panelBackdrop->setBounds (layout.backdrop);
    if (preferencePanel)
        preferencePanel->setBounds (layout.preferencesPanel);
    if (calibrationPanel)
        calibrationPanel->setBounds (layout.calibrationPanel);
    if (aboutPanel)
        aboutPanel->setBounds (layout.aboutPanel);
    if (gameOverlay != nullptr)
        gameOverlay->setBounds (layout.gameOverlay);
}

//==============================================================================
template <typename Panel>
void OrvantaAudioProcessorEditor::closePanelLater (OverlaySlot<Panel> OrvantaAudioProcessorEditor::*slot)
{
    auto& panel = this->*slot;
    if (! panel)
        return;

    const auto opening = panel.getOpening();
    // Hidden with the focus, the panel would pass it to whichever child JUCE
    // picks next, or to nobody.
    if (panel->hasKeyboardFocus (true))
        grabKeyboardFocus();
    panel->setVisible (false);
    if (panelBackdrop.getOpening() == opening)
        panelBackdrop->setVisible (false);

    // Never deleted inside its own callback (a Close button, a key, the
    // backdrop's click): the deletion runs once the call stack is unwound.
    juce::MessageManager::callAsync (
        [editor = juce::Component::SafePointer<OrvantaAudioProcessorEditor> (this), slot, opening] {
            if (editor == nullptr)
                return;
            ((*editor).*slot).closeIfOpening (opening);
            editor->panelBackdrop.closeIfOpening (opening);
        });
}

void OrvantaAudioProcessorEditor::openBackdrop (OverlayOpening opening, std::function<void()> onClick)
{
    auto& backdrop = panelBackdrop.open (std::make_unique<PanelBackdrop>(), opening);
    backdrop.onClick = std::move (onClick);
    contentRoot.addAndMakeVisible (backdrop);
}

void OrvantaAudioProcessorEditor::togglePreferencesPanel()
{
    if (isOpen (calibrationPanel) && calibrationPanel->onClose != nullptr)
        calibrationPanel->onClose();
    if (isOpen (aboutPanel) && aboutPanel->onClose != nullptr)
        aboutPanel->onClose();
    if (isOpen (preferencePanel))
    {
        preferencePanel->cancel();
        return;
    }

    const auto opening = ++lastOverlayOpening;
    auto& panel = preferencePanel.open (std::make_unique<PreferencePanel> (&spectrumAnalyzer,
                                                                           audioProcessor.getParameters(),
                                                                           &spectrumAnalyzer, &oscilloscopeView,
                                                                           [this] { refreshTheme(); }),
                                        opening);
    wirePreferencePanel (panel);
    // Save writes the Keys page's codes back into this table.
    panel.setKeyboardShortcuts (&keyboardShortcuts);
    panel.loadKeyMap();
    panel.onClose = [this] { closePanelLater (&OrvantaAudioProcessorEditor::preferencePanel); };

    // A click beside the panel reverts it like "Cancel".
    openBackdrop (opening, [this] {
        if (preferencePanel)
            preferencePanel->cancel();
    });
    contentRoot.addAndMakeVisible (panel);
    resized();
}

void OrvantaAudioProcessorEditor::toggleCalibrationPanel()
{
    if (isOpen (preferencePanel))
        preferencePanel->cancel();
    if (isOpen (aboutPanel) && aboutPanel->onClose != nullptr)
        aboutPanel->onClose();
    if (isOpen (calibrationPanel))
    {
        if (calibrationPanel->onClose != nullptr)
            calibrationPanel->onClose();
        return;
    }

    const auto opening = ++lastOverlayOpening;
    auto& panel =
        calibrationPanel.open (std::make_unique<CalibrationPanel> (audioProcessor.getParameters()), opening);
    panel.setHintManager (&hintManager);
    // The reading describes what the spectrum shows, in its channel mode.
    panel.getChannelMode = [this] { return spectrumAnalyzer.getChannelMode(); };
    panel.updateExpectedReading();
    panel.onClose = [this] { closePanelLater (&OrvantaAudioProcessorEditor::calibrationPanel); };

    openBackdrop (opening, [this] {
        if (calibrationPanel && calibrationPanel->onClose != nullptr)
            calibrationPanel->onClose();
    });
    contentRoot.addAndMakeVisible (panel);
    resized();
}

void OrvantaAudioProcessorEditor::toggleAboutPanel()
{
    if (isOpen (preferencePanel))
        preferencePanel->cancel();
    if (isOpen (calibrationPanel) && calibrationPanel->onClose != nullptr)
        calibrationPanel->onClose();
    if (isOpen (aboutPanel))
    {
        if (aboutPanel->onClose != nullptr)
            aboutPanel->onClose();
        return;
    }

    const auto opening = ++lastOverlayOpening;
    auto& panel = aboutPanel.open (
        std::make_unique<AboutPanel> (juce::String ("Version ") + kProductVersion), opening);
    panel.onClose = [this] { closePanelLater (&OrvantaAudioProcessorEditor::aboutPanel); };

    openBackdrop (opening, [this] {
        if (aboutPanel && aboutPanel->onClose != nullptr)
            aboutPanel->onClose();
    });
    contentRoot.addAndMakeVisible (panel);
    resized();
    // It closes itself on Escape or Return.
    if (panel.isShowing())
        panel.grabKeyboardFocus();
}

//==============================================================================
void OrvantaAudioProcessorEditor::toggleGame()
{
    if (gameOverlay != nullptr)
    {
        closeGameAsync();
        return;
    }

    gameOverlay = std::make_unique<SpaceInvadersOverlay>();
    gameOverlay->onClose = [this] { closeGameAsync(); };
    contentRoot.addAndMakeVisible (*gameOverlay);
    gameOverlay->setBounds (contentRoot.getLocalBounds());
    gameOverlay->toFront (true);
    if (gameOverlay->isShowing())
        gameOverlay->grabKeyboardFocus();
}

void OrvantaAudioProcessorEditor::closeGameAsync()
{
    if (gameOverlay == nullptr)
        return;

    // Escape twice and a reopening before the messages run must leave the
    // new game alone: the message names the opening, not the object.
    const auto opening = gameOverlay->getOpeningToken();
    juce::MessageManager::callAsync (
        [editor = juce::Component::SafePointer<OrvantaAudioProcessorEditor> (this), opening] {
            if (editor == nullptr || ! SpaceInvadersOverlay::isSameOpening (editor->gameOverlay.get(), opening))
                return;
            editor->gameOverlay.reset();
            if (editor->isShowing())
                editor->grabKeyboardFocus();
        });
}

bool OrvantaAudioProcessorEditor::gameConsumesKey (const juce::KeyPress& key)
{
    if (gameOverlay == nullptr)
        return false;
    if (isEscapeAlone (key))
        closeGameAsync();
    return true;
}

bool OrvantaAudioProcessorEditor::escapeClosesPanel (const juce::KeyPress& key)
{
    if (! isEscapeAlone (key))
        return false;
    if (isOpen (preferencePanel))
    {
        preferencePanel->cancel();
        return true;
    }
    if (isOpen (calibrationPanel) && calibrationPanel->onClose != nullptr)
    {
        calibrationPanel->onClose();
        return true;
    }
    return false;
}

//==============================================================================
void OrvantaAudioProcessorEditor::takeSnapshot()
{
    const bool blocked =
        isSnapshotBlocked (preferencePanel.get(), calibrationPanel.get(), aboutPanel.get(), gameOverlay.get());
    // The footer sets the spectrum's channel mode before it reports a change,
    // so the spectrum's mode is the one the footer shows.
    const auto info =
        makeSnapshotInfo (kProductVersion, (int) viewMode, spectrumAnalyzer.getChannelMode(), spectrumAnalyzer);
    runSnapshotCommand (*this, contentRoot, info, blocked, hintManager, noticeHandle);
}

} // namespace orvanta
