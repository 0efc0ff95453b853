// Which keys go on to a plug-in host's window, and that each press sent there
// is followed by its release: the decision on its own with a fake window
// system, then the editor delivering keys as JUCE does.

#include "editor/HostKeyForwarding.h"
#include "editor/OrvantaAudioProcessorEditor.h"

#include "services/SettingsStore.h"
#include "support/UiTestHelpers.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace orvanta::test
{

namespace
{
/** The window system's side: which physical key is being delivered now, and
    what reached the host's window ("+38" a press of key 38, "-38" its
    release). */
struct FakeWindowSystem
{
    int delivering = 0;
    bool deliveringPress = true;
    // The key being delivered was sent by another program (the host).
    bool sent = false;
    std::vector<std::string> host;

    std::unique_ptr<IHostKeyForwarder> makeForwarder()
    {
        struct Forwarder : IHostKeyForwarder
        {
            explicit Forwarder (FakeWindowSystem& s) : system (s) {}
            int currentKey() const override { return system.delivering; }
            bool isCurrentKeySent() const override { return system.sent; }
            void forwardCurrentKey() override
            {
                system.host.push_back ((system.deliveringPress ? "+" : "-") + std::to_string (system.delivering));
            }
            FakeWindowSystem& system;
        };
        return std::make_unique<Forwarder> (*this);
    }
};

constexpr int kKeyA = 38, kKeyB = 56, kKeySpace = 65;
} // namespace

class HostKeyForwardingTest : public ::testing::Test
{
public:
    FakeWindowSystem system;
    HostKeyForwarding forwarding { true, system.makeForwarder() };

    void press (int key, bool handled = false, bool textField = false, bool sent = false)
    {
        system.sent = sent;
        system.delivering = key;
        system.deliveringPress = true;
        forwarding.keyPressed (handled, textField);
    }

    void release (int key)
    {
        system.delivering = key;
        system.deliveringPress = false;
        forwarding.keyReleased();
    }
};

TEST_F (HostKeyForwardingTest, OnlyKeysTheEditorLeavesReachTheHostWithTheirRelease)
{
    struct Case
    {
        const char* what;
        bool handledByEditor;
        bool typedIntoTextField;
        bool sentByHost;
        std::vector<std::string> host;
    };
    const Case cases[] = {
        { "left by the editor", false, false, false, { "+38", "-38" } },
        { "a shortcut the editor took", true, false, false, {} },
        { "typed into a text field", false, true, false, {} },
        { "taken by a text field", true, true, false, {} },
        // Passed back, it would go round between host and editor for ever.
        { "left by the editor, sent by the host", false, false, true, {} },
        { "a shortcut the host sent", true, false, true, {} },
    };
    for (const auto& c : cases)
    {
        system.host.clear();
        press (kKeyA, c.handledByEditor, c.typedIntoTextField, c.sentByHost);
        release (kKeyA);
        EXPECT_EQ (system.host, c.host) << c.what;
    }
}

TEST_F (HostKeyForwardingTest, EachReleaseFollowsItsOwnPressOnly)
{
    // Overlapping keys, a held key's repeated presses, a stray release.
    press (kKeyA);
    press (kKeyB);
    press (kKeyB);
    release (kKeyA);
    release (kKeyA);
    release (kKeyB);
    release (kKeySpace);
    EXPECT_EQ (system.host, (std::vector<std::string> { "+38", "+56", "+56", "-38", "-56" }));

    // The host took a press whose release never came back here (it moved the
    // focus); the editor takes the next press of that key, and its release.
    system.host.clear();
    press (kKeySpace);
    press (kKeySpace, true);
    release (kKeySpace);
    EXPECT_EQ (system.host, (std::vector<std::string> { "+65" }));

    // No key event of the editor's window being delivered: nothing to send.
    system.host.clear();
    press (0);
    release (0);
    EXPECT_TRUE (system.host.empty());
}

TEST (HostKeyForwardingStandaloneTest, TheStandaloneProgramForwardsNothing)
{
    FakeWindowSystem system;
    HostKeyForwarding forwarding (false, system.makeForwarder());
    forwarding.setForwarder (system.makeForwarder());
    system.delivering = kKeySpace;
    forwarding.keyPressed (false, false);
    system.deliveringPress = false;
    forwarding.keyReleased();
    EXPECT_FALSE (forwarding.hosted);
    EXPECT_TRUE (system.host.empty());
}

/** The editor in a plug-in host (or the standalone program), keys delivered
    to it as JUCE's X11 peer does: the press, then the key going up. */
class EditorHostKeysTest : public ::testing::Test
{
public:
    void open (juce::AudioProcessor::WrapperType wrapper)
    {
        juce::AudioProcessor::setTypeOfNextNewPlugin (wrapper);
        processor = std::make_unique<OrvantaAudioProcessor>();
        juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined);
        editor.reset (dynamic_cast<OrvantaAudioProcessorEditor*> (processor->createEditorIfNeeded()));
        ASSERT_NE (editor, nullptr);
        editor->getHostKeyForwarding().setForwarder (system.makeForwarder());
    }

    void TearDown() override
    {
        if (editor != nullptr)
            processor->editorBeingDeleted (editor.get());
        editor.reset();
        processor.reset();
        SettingsStore::setKeyboardShortcutsEnabled (true);
    }

    void clickIntoEditor()
    {
        // What the editor's mouse listener hears of a click on any child.
        const_cast<KeyboardEngagement&> (editor->getKeyboardEngagement())
            .mouseDown (makeMouseEvent (*editor, { 10.0f, 10.0f }));
    }

    /** Types a key (X key code `xKey`); returns whether the editor took it. */
    bool type (int xKey, juce::juce_wchar character, juce::ModifierKeys modifiers = {})
    {
        system.delivering = xKey;
        system.deliveringPress = true;
        const bool taken = editor->keyPressed (juce::KeyPress (character, modifiers, character));
        system.deliveringPress = false;
        editor->keyStateChanged (false);
        system.delivering = 0;
        return taken;
    }

    FakeWindowSystem system;
    std::unique_ptr<OrvantaAudioProcessor> processor;
    std::unique_ptr<OrvantaAudioProcessorEditor> editor;
};

TEST_F (EditorHostKeysTest, KeysTheEditorLeavesGoToTheHost)
{
    open (juce::AudioProcessor::wrapperType_VST3);
    constexpr int kKeyV = 55, kKeyL = 46, kKeyS = 39;

    // Before the click the editor holds every key back: the host gets them.
    EXPECT_FALSE (type (kKeyV, 'v'));
    EXPECT_EQ (editor->getViewMode(), ViewMode::Spectrum);
    EXPECT_EQ (system.host, (std::vector<std::string> { "+55", "-55" }));

    // After it, the editor's shortcut stays here; the rest goes on.
    system.host.clear();
    clickIntoEditor();
    EXPECT_TRUE (type (kKeyV, 'v'));
    EXPECT_EQ (editor->getViewMode(), ViewMode::Oscilloscope);
    EXPECT_FALSE (type (kKeySpace, ' '));
    EXPECT_FALSE (type (kKeyL, 'l'));
    EXPECT_FALSE (type (kKeyS, 's', juce::ModifierKeys::ctrlModifier));
    EXPECT_EQ (system.host, (std::vector<std::string> { "+65", "-65", "+46", "-46", "+39", "-39" }));

    // Shortcuts switched off: the editor's keys go on as well.
    system.host.clear();
    SettingsStore::setKeyboardShortcutsEnabled (false);
    EXPECT_FALSE (type (kKeyV, 'v'));
    EXPECT_EQ (editor->getViewMode(), ViewMode::Oscilloscope);
    EXPECT_EQ (system.host, (std::vector<std::string> { "+55", "-55" }));
}

TEST_F (EditorHostKeysTest, TheStandaloneProgramKeepsItsKeys)
{
    open (juce::AudioProcessor::wrapperType_Standalone);
    EXPECT_TRUE (type (55, 'v'));
    EXPECT_FALSE (type (kKeySpace, ' '));
    EXPECT_TRUE (system.host.empty());
}

} // namespace orvanta::test
