// The standalone program's application: JUCE's standalone wrapper with the
// program's own window (see StandaloneWindow). Compiled into the program only;
// the plug-in knows nothing of it.

#include "services/SettingsStore.h"
#include "services/StructureLimits.h"
#include "standalone/StandaloneWindow.h"

#include <juce_audio_utils/juce_audio_utils.h>

#include <memory>

namespace orvanta
{

class StandaloneApp : public juce::JUCEApplication
{
public:
    StandaloneApp()
    {
        // The file JUCE's own wrapper keeps, ~/.config/Orvanta.settings: audio
        // devices, the plug-in state and the feedback guard stay where users
        // have them.
        juce::PropertiesFile::Options options;
        options.applicationName = getApplicationName();
        options.filenameSuffix = ".settings";
        options.folderName = "~/.config";
        appProperties.setStorageParameters (options);
    }

    const juce::String getApplicationName() override { return JucePlugin_Name; }
    const juce::String getApplicationVersion() override { return JucePlugin_VersionString; }
    bool moreThanOneInstanceAllowed() override { return true; }
    void anotherInstanceStarted (const juce::String&) override {}

    void initialise (const juce::String&) override
    {
        // The file is parsed when it is first asked for. One made deep or wide
        // enough to overflow or stall the parser would end every start: it is
        // kept aside unread, and the program starts as on a new machine.
        // One that cannot be kept aside is left as it is, unread: the program
        // then keeps its settings in memory for this session.
        juce::PropertySet* settings = &settingsInMemory;
        if (SettingsStore::keepAsideIfUnreadable (appProperties.getStorageParameters().getDefaultFile()))
        {
            settings = appProperties.getUserSettings();
            // The audio setup is a document of its own, parsed again when the
            // wrapper reads it; in a value's text its nesting was not seen
            // above. It is emptied, not removed: the same file is also read
            // as the settings common to all users, which these fall back on.
            if (const auto setup = settings->getValue (kAudioSetupKey);
                setup.isNotEmpty() && ! StructureLimits::xmlIsWithin (setup, StructureLimits::XmlLimits::forSettings()))
                settings->setValue (kAudioSetupKey, juce::String());
        }

        window = std::make_unique<StandaloneWindow> (getApplicationName(), *settings);
        window->setVisible (true);
    }

    void shutdown() override
    {
        window = nullptr;
        appProperties.saveIfNeeded();
    }

    // The desktop asks the program to quit: keep the plug-in state, then quit
    // once no dialog is open any more.
    void systemRequestedQuit() override
    {
        if (window != nullptr)
            window->savePluginState();

        if (juce::ModalComponentManager::getInstance()->cancelAllModalComponents())
        {
            juce::Timer::callAfterDelay (kQuitRetryMs, [] {
                if (auto* app = juce::JUCEApplicationBase::getInstance())
                    app->systemRequestedQuit();
            });
        }
        else
        {
            quit();
        }
    }

private:
    static constexpr int kQuitRetryMs = 100;
    // The key JUCE's standalone wrapper keeps the audio devices under.
    static constexpr const char* kAudioSetupKey = "audioSetup";

    juce::ApplicationProperties appProperties;
    juce::PropertySet settingsInMemory;
    std::unique_ptr<StandaloneWindow> window;
};

} // namespace orvanta

START_JUCE_APPLICATION (orvanta::StandaloneApp)
