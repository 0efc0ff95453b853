// The editor's side of the header bar: the bar's placement in the editor, the
// handlers of its callbacks, the preset actions (save dialog, usage events)
// and the update notice.

#include "editor/AboutPanel.h"
#include "editor/DesktopLauncher.h"
#include "editor/OrvantaAudioProcessorEditor.h"
#include "editor/SnapshotExporter.h"
#include "editor/StandaloneHost.h"
#include "services/UpdateChecker.h"

#include <juce_audio_utils/juce_audio_utils.h>
// The standalone program's holder owns the audio device settings dialog.
#include <juce_audio_plugin_client/Standalone/juce_StandaloneFilterWindow.h>

namespace orvanta
{

namespace
{
constexpr const char* kDownloadPath = "/plugins/orvanta.html";
constexpr const char* kDownloadFragment = "#download";
constexpr const char* kManualPath = "/documentation.html";
constexpr const char* kSaveFieldName = "name";

/** An HTTPS page on the host of the maker's home page. */
juce::URL makerPage (const juce::String& pathAndFragment)
{
    return juce::URL ("https://" + juce::URL (AboutPanel::kHomePage).getDomain() + pathAndFragment);
}

void trackPresetEvent (OrvantaAudioProcessor& processor, const char* event, const juce::String& name)
{
    // The sender drops the event unless the user agreed to usage events.
    if (auto* analytics = processor.getAnalyticsManager())
        analytics->trackEvent (AnalyticsEvent (event, { { "name", name } }));
}

/** The Save Preset dialog. Its name field selects the suggested name the
    first time it takes the keyboard, as JUCE's dialog fields do, so a name
    typed at once replaces it. Once it has lost the keyboard it keeps its
    text and caret, nothing selected, for when it gets the keyboard back (the
    user comes back to its editor, or clicks into it): a key typed then goes
    in at the caret, where JUCE's field would have replaced the name typed. */
class SavePresetDialog : public juce::AlertWindow
{
public:
    using juce::AlertWindow::AlertWindow;

    void focusOfChildComponentChanged (FocusChangeType cause) override
    {
        juce::AlertWindow::focusOfChildComponentChanged (cause);
        auto* field = getTextEditor (kSaveFieldName);
        if (field == nullptr)
            return;
        // Told at once as the field loses the keyboard, before any later gain
        // could select the name again.
        if (field->hasKeyboardFocus (false))
        {
            fieldHadKeyboard = true;
        }
        else if (fieldHadKeyboard)
        {
            field->setSelectAllWhenFocused (false);
            field->setCaretPosition (field->getCaretPosition());
        }
    }

private:
    bool fieldHadKeyboard = false;
};
} // namespace

juce::URL OrvantaAudioProcessorEditor::getDownloadPageUrl()
{
    return makerPage (juce::String (kDownloadPath) + kDownloadFragment);
}

juce::URL OrvantaAudioProcessorEditor::getManualPageUrl()
{
    return makerPage (kManualPath);
}

void OrvantaAudioProcessorEditor::buildHeaderBar()
{
    // The bar never shows its calibration pill: the toggle is handed over and
    // left unused.
    headerBar =
        std::make_unique<HeaderBar> ([this] { togglePreferencesPanel(); }, [this] { toggleCalibrationPanel(); });

    headerBar->setPresetManager (&presetManager);

    headerBar->onPresetLoaded = [this] (const juce::String& name) {
        trackPresetEvent (audioProcessor, "preset_loaded", name);
    };
    headerBar->onSavePreset = [this] { showSavePresetDialog(); };
    headerBar->onSnapshot = [this] { takeSnapshot(); };
    headerBar->onAbout = [this] { toggleAboutPanel(); };
    headerBar->onCheckForUpdates = [] { DesktopLauncher::openInBrowser (getDownloadPageUrl()); };
    headerBar->onManual = [] { DesktopLauncher::openInBrowser (getManualPageUrl()); };
    // Only the standalone program has audio settings of its own; a plug-in's
    // help menu then has no such item.
    if (audioProcessor.wrapperType == juce::AudioProcessor::wrapperType_Standalone)
        headerBar->onAudioSettings = [this] {
            if (auto* host = findParentComponentOfClass<IStandaloneHost>())
                if (auto* holder = host->getPluginHolder())
                    holder->showAudioSettingsDialog();
        };

    // The checker belongs to the processor and may report after this editor
    // closed (the destructor also clears the callback).
    const juce::Component::SafePointer<OrvantaAudioProcessorEditor> safe (this);
    audioProcessor.getUpdateChecker().setCallback ([safe] (const juce::String& latest, bool available) {
        if (auto* editor = safe.getComponent(); editor != nullptr && editor->headerBar != nullptr)
            editor->headerBar->setUpdateInfo (available, latest);
    });
    const auto known = readKnownUpdate();
    headerBar->setUpdateInfo (known.available, known.version);

    contentRoot.addAndMakeVisible (*headerBar);

    headerBar->onToggleGame = [this] { toggleGame(); };
    // The image effect belongs to the three main views, not to the side panels.
    headerBar->onLogoAnimationToggled = [this] (bool on) {
        spectrumAnalyzer.setVisualEffectEnabled (on);
        oscilloscopeView.setVisualEffectEnabled (on);
        waterfallView.setVisualEffectEnabled (on);
    };

    headerBar->setHintManager (&hintManager);
}

//==============================================================================
std::unique_ptr<juce::AlertWindow> OrvantaAudioProcessorEditor::createSavePresetDialog (const juce::String& initialName,
                                                                                        juce::Component* associated)
{
    auto window = std::make_unique<SavePresetDialog> (
        "Save Preset", "Enter preset name:", juce::MessageBoxIconType::NoIcon, associated);
    window->addTextEditor (kSaveFieldName, initialName, {}, false);
    window->addButton ("Save", 1, juce::KeyPress (juce::KeyPress::returnKey));
    window->addButton ("Cancel", 0, juce::KeyPress (juce::KeyPress::escapeKey));
    // JUCE gives its buttons the focus first, so a dialog that gets the focus
    // back later (from a window manager) would type into "Save". Return and
    // Escape reach the buttons from the field all the same.
    for (auto* child : window->getChildren())
        if (auto* button = dynamic_cast<juce::Button*> (child))
            button->setWantsKeyboardFocus (false);
    return window;
}

void OrvantaAudioProcessorEditor::showSavePresetDialog()
{
    const auto& current = presetManager.getCurrentPresetName();
    const auto initialName = current == initPresetName ? juce::String() : current;

    auto done = [safe = juce::Component::SafePointer<OrvantaAudioProcessorEditor> (this)] (int result,
                                                                                           const juce::String& typed) {
        // The editor may have closed while the dialog was open.
        if (auto* editor = safe.getComponent(); editor != nullptr && result == 1)
            editor->savePresetFromDialog (typed);
    };

    if (launchSaveDialog != nullptr)
        launchSaveDialog (initialName, std::move (done));
    else
        showSaveDialogWindow (initialName, std::move (done));
}

void OrvantaAudioProcessorEditor::showSaveDialogWindow (const juce::String& initialName, SaveDialogCompletion done)
{
    // Owned by the modal callback below from here on; not a child of the editor.
    auto* window = createSavePresetDialog (initialName, this).release();
    const bool lookAndFeelSet = &window->getLookAndFeel() != &sharedLookAndFeel->lookAndFeel;
    if (lookAndFeelSet)
        window->setLookAndFeel (&sharedLookAndFeel->lookAndFeel);

    // The look-and-feel stays alive while the dialog is open, even when the
    // editor closes meanwhile. The window is deleted here; JUCE's own deletion
    // after the callback then finds nothing left to delete.
    editorModals.adopt (*window);

    auto finish = [window, lookAndFeelSet, done = std::move (done), lookAndFeel = sharedLookAndFeel] (int result) {
        const auto typed = window->getTextEditorContents (kSaveFieldName);
        if (lookAndFeelSet)
            window->setLookAndFeel (nullptr);
        delete window;
        done (result, typed);
    };
    window->enterModalState (true, juce::ModalCallbackFunction::create (std::move (finish)), true);
    // Typing belongs in the field.
    if (auto* field = window->getTextEditor (kSaveFieldName))
        field->grabKeyboardFocus();
}

void OrvantaAudioProcessorEditor::savePresetFromDialog (const juce::String& typedName)
{
    const auto name = typedName.trim();
    if (name.isEmpty())
        return;

    // The preset manager refuses names that could leave the preset folder or
    // that no file system takes, and says why; a save that did not happen is
    // neither announced nor counted.
    const bool saved = presetManager.savePreset (name);
    if (headerBar != nullptr)
        headerBar->refreshPresetName();

    if (! saved)
    {
        noticeHandle =
            hintManager.addHint (kPresetNoticeLabel, presetManager.getLastError(), HintManager::kNoticePriority);
        if (auto& schedule = SnapshotNotice::scheduler())
            schedule (kPresetNoticeMs, SnapshotNotice::makeExpiry (*this, noticeHandle));
        return;
    }

    trackPresetEvent (audioProcessor, "preset_saved", name);
}

} // namespace orvanta
