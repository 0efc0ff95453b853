#pragma once

#include "editor/KeyboardShortcuts.h"
#include "editor/OrvantaAudioProcessorEditor.h"
#include "engine/OrvantaAudioProcessor.h"
#include "engine/ParameterIDs.h"
#include "preferences/PreferencePanel.h"
#include "services/SettingsStore.h"
#include "support/UiTestHelpers.h"
#include "ui/OrvantaLookAndFeel.h"
#include "views/OscilloscopeView.h"
#include "visualizers/SpectrumAnalyzer.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace orvanta::test
{

/** Every callback of a panel, recorded in firing order as "name" or
    "name:value". */
struct CallbackSpy
{
    std::vector<std::string> events;

    void attach (PreferencePanel& panel)
    {
        panel.onSaved = [this] { add ("saved"); };
        panel.onClose = [this] { add ("close"); };
        panel.onTraceColoursChanged = [this] { add ("traceColours"); };
        panel.onUiScaleChanged = [this] (float v) { add ("uiScale", v); };
        panel.onTextScaleChanged = [this] (float v) { add ("textScale", v); };
        panel.onHighDpiSpectrumChanged = [this] (bool v) { add ("highDpi", v); };
        panel.onSoftwareRendererChanged = [this] (bool v) { add ("softwareRenderer", v); };
        panel.onFollowNyquistChanged = [this] (bool v) { add ("followNyquist", v); };
        panel.onGoniometerModeChanged = [this] (GoniometerMode m) { add ("goniometer", (int) m); };
        panel.onBandHintsChanged = [this] (bool v) { add ("bandHints", v); };
        panel.onPianoKeyboardChanged = [this] (bool v) { add ("piano", v); };
        panel.onLufsScaleChanged = [this] (float lo, float hi) { add ("lufsScale", lo + hi); };
        panel.onLufsTargetChanged = [this] (float v) { add ("lufsTarget", v); };
        panel.onLufsResetOnPlayChanged = [this] (bool v) { add ("lufsResetOnPlay", v); };
    }

    void add (const std::string& name) { events.push_back (name); }
    void add (const std::string& name, double value)
    {
        events.push_back (name + ":" + juce::String (value, 2).toStdString());
    }
    void add (const std::string& name, bool value) { events.push_back (name + (value ? ":on" : ":off")); }
    void add (const std::string& name, int value) { events.push_back (name + ":" + std::to_string (value)); }

    /** The last event of that name, or empty. */
    std::string last (const std::string& name) const
    {
        for (auto it = events.rbegin(); it != events.rend(); ++it)
            if (it->rfind (name, 0) == 0)
                return *it;
        return {};
    }
};

/** One plug-in instance as a host holds it: a processor and its editor, which
    opens its own settings panel (whose look changes reach the editor's views). */
struct EditorInstance
{
    EditorInstance() : editor (dynamic_cast<OrvantaAudioProcessorEditor*> (processor.createEditorIfNeeded())) {}

    ~EditorInstance()
    {
        if (editor != nullptr)
            processor.editorBeingDeleted (editor.get());
    }

    /** Opens the editor's settings panel and returns it. */
    PreferencePanel& openSettings()
    {
        editor->togglePreferencesPanel();
        auto* panel = editor->getPreferencePanel();
        jassert (panel != nullptr);
        return *panel;
    }

    OrvantaAudioProcessor processor;
    std::unique_ptr<OrvantaAudioProcessorEditor> editor;
};

/** A panel over a real spectrum analyser, oscilloscope and processor, with
    an empty settings file before and after each test. */
class PreferencesTest : public PaletteRestoringTest
{
protected:
    void SetUp() override
    {
        clearSettings();
        lookAndFeel = getSharedLookAndFeel();
    }

    void TearDown() override
    {
        panel.reset();
        clearSettings();
        PaletteRestoringTest::TearDown();
    }

    static void clearSettings()
    {
        SettingsStore::getSettingsFile().deleteFile();
        SettingsStore::getBackupFile().deleteFile();
    }

    /** Builds the panel (at the editor's 620 x 550) and attaches the spy. */
    PreferencePanel& openPanel (bool withScope = true)
    {
        panel = std::make_unique<PreferencePanel> (&spectrum, processor.getParameters(), &spectrum,
                                                   withScope ? &scope : nullptr, [this] { spy.add ("look"); });
        spy.attach (*panel);
        panel->setSize (620, 550);
        return *panel;
    }

    /** The text the settings file holds for a key, read through a fresh
        access; "<absent>" when the key is missing. */
    static juce::String storedText (const juce::String& key)
    {
        auto access = SettingsStore::open();
        return access->containsKey (key) ? access->getValue (key) : juce::String ("<absent>");
    }

    /** Every key the panel may edit, with its stored text, through one access. */
    static std::map<juce::String, juce::String> storedPanelKeys()
    {
        std::map<juce::String, juce::String> result;
        auto access = SettingsStore::open();
        for (const auto& key : PreferenceSettingsSnapshot::getKeys())
            result[key] = access->containsKey (key) ? access->getValue (key) : juce::String ("<absent>");
        return result;
    }

    float transientLength()
    {
        return processor.getParameters().getRawParameterValue (ParameterIDs::transientLength)->load();
    }

    /** What a user's change does: the control's own notification, synchronously. */
    static void choose (juce::ComboBox& box, int id) { box.setSelectedId (id, juce::sendNotificationSync); }
    static void toggle (juce::Button& button)
    {
        button.setToggleState (! button.getToggleState(), juce::sendNotificationSync);
    }
    static void move (juce::Slider& slider, double value) { slider.setValue (value, juce::sendNotificationSync); }

    std::shared_ptr<OrvantaLnfHolder> lookAndFeel;
    OrvantaAudioProcessor processor;
    SpectrumAnalyzer spectrum;
    OscilloscopeView scope;
    CallbackSpy spy;
    std::unique_ptr<PreferencePanel> panel;
};

} // namespace orvanta::test
