/*
 * Builds binary state blocks by hand or by saving, feeds them to a processor's
 * setStateInformation, and checks what came through in the parameters, the display state, the DSP
 * gain and the notifications sent out. The fixture owns one processor with two listeners attached,
 * and stateGeneration serves throughout as the sign that a block was accepted. Tests of saving go
 * the other way and parse the block that getStateInformation wrote. Where a saved project must
 * stand by itself, it is opened in a second, fresh processor, so that no value left in the first
 * can pass for a restored one.
 */
#include "editor/OrvantaAudioProcessorEditor.h"
#include "engine/OrvantaAudioProcessor.h"
#include "engine/ParameterIDs.h"
#include "services/DisplayStateIds.h"
#include "services/PresetManager.h"
#include "support/OddFileNames.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <thread>

namespace orvanta::test
{

namespace Ids = DisplayStateIds;

namespace
{
/** "VC2!", the stated length, the text and a closing zero byte. */
juce::MemoryBlock makeBlock (const juce::String& text, std::optional<juce::uint32> statedLength = std::nullopt,
                             juce::uint32 magic = 0x21324356)
{
    // The pointer refers to storage held by text, which outlives its use here. The length counts
    // UTF-8 bytes, not characters, and leaves out the closing zero, so a text of n bytes gives a
    // block of n + 9.
    const auto bytes = text.toRawUTF8();
    const auto length = (juce::uint32) text.getNumBytesAsUTF8();
    juce::MemoryOutputStream out;
    // writeInt puts the low byte first, so 0x21324356 comes out as 56 43 32 21, which reads
    // "VC2!".
    out.writeInt ((int) magic);
    // A caller may state a length that disagrees with the text. The text itself is still written
    // whole, so only the header is wrong.
    out.writeInt ((int) statedLength.value_or (length));
    out.write (bytes, length);
    out.writeByte (0);
    return out.getMemoryBlock();
}

// version is the whole attribute with its leading space, such as " version=\"1\"", so an empty
// string yields a root element without one.
juce::String stateXml (const juce::String& version, const juce::String& children)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><PluginState" + version + ">" + children + "</PluginState>";
}

// A gain of -24 differs from both the default of 0 and the -6 set in the rejection test, so a
// restore that took effect can't be mistaken for one that did not.
const juce::String kParameters ("<Parameters><PARAM id=\"gain\" value=\"-24\"/></Parameters>");

// Change messages are delivered through the message loop, so count is only meaningful after
// pumpMessages has run.
struct ChangeCounter : juce::ChangeListener
{
    void changeListenerCallback (juce::ChangeBroadcaster*) override { ++count; }
    int count = 0;
};

// Records parameter notifications in the order they arrive, as parameter index and normalised
// value from 0 to 1. The order matters to the test that looks at the last entry.
struct HostNotifications : juce::AudioProcessorListener
{
    void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float value) override
    {
        changes.push_back ({ index, value });
    }
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
    std::vector<std::pair<int, float>> changes;
};

// Runs the message loop for 20 ms so that pending asynchronous callbacks are delivered. A check
// that nothing was broadcast would pass for the wrong reason without it.
void pumpMessages()
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
}
} // namespace

class PluginStateTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        processor = std::make_unique<OrvantaAudioProcessor>();
        processor->addChangeListener (&changes);
        processor->addListener (&host);
    }

    // The listeners are detached before the processor goes. Left to the destructors, the members
    // would die in reverse order of declaration, and the processor would outlast two listeners it
    // still points to.
    void TearDown() override
    {
        processor->removeListener (&host);
        processor->removeChangeListener (&changes);
        processor.reset();
    }

    void restore (const juce::MemoryBlock& block)
    {
        processor->setStateInformation (block.getData(), (int) block.getSize());
    }

    juce::MemoryBlock save()
    {
        juce::MemoryBlock block;
        processor->getStateInformation (block);
        return block;
    }

    // Takes the value in the parameter's own units and converts it to the 0 to 1 scale that the
    // host interface expects. The trip through that scale can round, which is why most reads of
    // such values are compared with a tolerance.
    void set (const char* id, float value)
    {
        auto* p = processor->getParameters().getParameter (id);
        p->setValueNotifyingHost (p->convertTo0to1 (value));
    }

    // Reads the value in real units, the counterpart of set.
    float get (const char* id) { return processor->getParameters().getRawParameterValue (id)->load(); }

    std::unique_ptr<OrvantaAudioProcessor> processor;
    ChangeCounter changes;
    HostNotifications host;
};

TEST_F (PluginStateTest, SavedBlockIsMagicLengthOneLineXmlAndAZeroByte)
{
    juce::ValueTree display (Ids::display);
    display.setProperty (Ids::viewMode, 2, nullptr);
    display.setProperty (Ids::presetName, "Warm", nullptr);
    processor->setDisplayState (display);

    const auto block = save();
    ASSERT_GT (block.getSize(), 9u);
    const auto* bytes = static_cast<const char*> (block.getData());
    EXPECT_EQ (juce::String (bytes, 4), "VC2!");
    // Nine bytes are not text: four of magic, four of length and the closing zero.
    EXPECT_EQ ((size_t) juce::ByteOrder::littleEndianInt (bytes + 4), block.getSize() - 9);
    EXPECT_EQ (bytes[block.getSize() - 1], 0);

    const auto text = juce::String::fromUTF8 (bytes + 8, (int) block.getSize() - 9);
    EXPECT_TRUE (text.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"));
    EXPECT_FALSE (text.containsAnyOf ("\r\n"));

    const auto xml = juce::parseXML (text);
    ASSERT_NE (xml, nullptr);
    EXPECT_TRUE (xml->hasTagName ("PluginState"));
    EXPECT_EQ (xml->getIntAttribute ("version"), 1);
    ASSERT_EQ (xml->getNumChildElements(), 2);
    EXPECT_TRUE (xml->getChildElement (0)->hasTagName ("Parameters"));
    // One child for each saved parameter. A parameter added to or removed from the saved set
    // changes this number.
    EXPECT_EQ (xml->getChildElement (0)->getNumChildElements(), 13);
    EXPECT_TRUE (xml->getChildElement (1)->hasTagName ("Display"));
    EXPECT_EQ (xml->getChildElement (1)->getStringAttribute ("presetName"), "Warm");
}

TEST_F (PluginStateTest, RejectedBlocksChangeNothing)
{
    set (ParameterIDs::gain, -6.0f);
    juce::ValueTree display (Ids::display);
    display.setProperty (Ids::viewMode, 2, nullptr);
    processor->setDisplayState (display);
    // Delivers whatever the setup has pending, then drops the gain notification that set caused.
    // The change counter is not cleared, so the checks below also require that the setup itself
    // broadcast nothing.
    pumpMessages();
    host.changes.clear();

    const auto valid = makeBlock (stateXml (" version=\"1\"", kParameters));
    // Only the lowest byte of the magic differs, making the first character W instead of V.
    auto wrongMagic = makeBlock (stateXml (" version=\"1\"", kParameters), std::nullopt, 0x21324357);
    // For n bytes of text the block has n + 9, so this states n + 2, while only n + 1 bytes follow
    // the header even with the closing zero. It is the smallest length that runs past the end.
    auto tooLong = makeBlock (stateXml (" version=\"1\"", kParameters), (juce::uint32) valid.getSize() - 7);

    struct Case
    {
        const char* what;
        juce::MemoryBlock block;
    };
    // The first entries break the header or the length, the later ones carry a sound header around
    // text that is not an acceptable state. A half-length copy keeps its original header, so its
    // stated length exceeds what is left.
    const Case cases[] = {
        { "empty", {} },
        { "header only", juce::MemoryBlock (valid.getData(), 8) },
        { "wrong magic", wrongMagic },
        { "length 0", makeBlock (stateXml (" version=\"1\"", kParameters), 0u) },
        { "length past the end", tooLong },
        { "length far past the end", makeBlock (stateXml (" version=\"1\"", kParameters), 0xffffffffu) },
        { "truncated", juce::MemoryBlock (valid.getData(), valid.getSize() / 2) },
        { "not XML", makeBlock ("this is not a state") },
        { "another root", makeBlock ("<Other version=\"1\">" + kParameters + "</Other>") },
        { "version 2", makeBlock (stateXml (" version=\"2\"", kParameters)) },
        { "no version", makeBlock (stateXml ("", kParameters)) },
        { "version not a number", makeBlock (stateXml (" version=\"one\"", kParameters)) },
        { "no Parameters", makeBlock (stateXml (" version=\"1\"", "<Display viewMode=\"1\"/>")) },
    };

    // The processor is shared by all cases, so a block wrongly accepted also fails the cases after
    // it. The first name reported is the one to look at.
    for (const auto& c : cases)
    {
        restore (c.block);
        pumpMessages();
        EXPECT_NEAR (get (ParameterIDs::gain), -6.0f, 1.0e-4f) << c.what;
        EXPECT_EQ ((int) processor->getDisplayState()[Ids::viewMode], 2) << c.what;
        EXPECT_EQ (processor->stateGeneration.load(), 0) << c.what;
        EXPECT_EQ (changes.count, 0) << c.what;
        EXPECT_TRUE (host.changes.empty()) << c.what;
    }

    // A null pointer with a positive size must be turned down before anything is read.
    processor->setStateInformation (nullptr, 100);
    EXPECT_EQ (processor->stateGeneration.load(), 0);

    // The same content with a correct header is accepted.
    restore (valid);
    pumpMessages();
    EXPECT_NEAR (get (ParameterIDs::gain), -24.0f, 1.0e-4f);
    // One accepted block raises the generation by exactly one and leads to one change message.
    EXPECT_EQ (processor->stateGeneration.load(), 1);
    EXPECT_EQ (changes.count, 1);
}

// A block without a display child is still a complete, accepted state. It replaces the parameters
// and leaves the display tree that was already held.
TEST_F (PluginStateTest, ParametersAloneKeepTheDisplayState)
{
    juce::ValueTree display (Ids::display);
    display.setProperty (Ids::viewMode, 1, nullptr);
    processor->setDisplayState (display);

    restore (makeBlock (stateXml (" version=\"1\"", kParameters)));
    EXPECT_NEAR (get (ParameterIDs::gain), -24.0f, 1.0e-4f);
    EXPECT_EQ ((int) processor->getDisplayState()[Ids::viewMode], 1);
    EXPECT_EQ (processor->stateGeneration.load(), 1);
}

TEST_F (PluginStateTest, DisplayWinsOverTheOlderNameAndTheOlderNameIsAdopted)
{
    // The older element comes first in the text, so taking whichever is found first would give 1
    // here instead of 2.
    restore (makeBlock (stateXml (" version=\"1\"", kParameters + "<DisplaySettings viewMode=\"1\"/>"
                                                         + "<Display viewMode=\"2\"/>")));
    EXPECT_TRUE (processor->getDisplayState().hasType ("Display"));
    EXPECT_EQ (processor->getDisplayState()[Ids::viewMode], juce::var (2));

    // An older project: adopted under the current name, typed as declared.
    restore (makeBlock (stateXml (" version=\"1\"", kParameters + "<DisplaySettings viewMode=\"1\" vScale=\"nan\"/>")));
    auto state = processor->getDisplayState();
    EXPECT_TRUE (state.hasType ("Display"));
    // XML attributes are text, so an integer here shows that the value was converted to its
    // declared type. The "nan" for vScale can't be converted to a usable number and the property
    // is left out altogether.
    EXPECT_TRUE (state[Ids::viewMode].isInt());
    EXPECT_EQ ((int) state[Ids::viewMode], 1);
    EXPECT_FALSE (state.hasProperty (Ids::vScale));

    // A later restore still finds its "Display" child, and saving writes "Display".
    restore (makeBlock (stateXml (" version=\"1\"", kParameters + "<Display viewMode=\"0\"/>")));
    EXPECT_EQ ((int) processor->getDisplayState()[Ids::viewMode], 0);
    const auto block = save();
    const auto xml = juce::AudioProcessor::getXmlFromBinary (block.getData(), (int) block.getSize());
    ASSERT_NE (xml, nullptr);
    EXPECT_NE (xml->getChildByName ("Display"), nullptr);
    EXPECT_EQ (xml->getChildByName ("DisplaySettings"), nullptr);
}

// The test signal is saved as on, yet must come back as off, with the other values intact.
TEST_F (PluginStateTest, RestoredProjectStartsWithTheTestSignalOffAndTellsTheHost)
{
    set (ParameterIDs::testSignalEnable, 1.0f);
    set (ParameterIDs::gain, -3.0f);
    const auto block = save();

    OrvantaAudioProcessor fresh;
    HostNotifications freshHost;
    fresh.addListener (&freshHost);
    fresh.setStateInformation (block.getData(), (int) block.getSize());
    // freshHost is destroyed before fresh, so it has to be detached while both exist.
    fresh.removeListener (&freshHost);

    EXPECT_EQ (fresh.getParameters().getRawParameterValue (ParameterIDs::testSignalEnable)->load(), 0.0f);
    EXPECT_NEAR (fresh.getParameters().getRawParameterValue (ParameterIDs::gain)->load(), -3.0f, 1.0e-4f);

    auto* testSignal = fresh.getParameters().getParameter (ParameterIDs::testSignalEnable);
    ASSERT_FALSE (freshHost.changes.empty());
    // The switch-off has to be the last thing the host hears. If the stored value of 1 were
    // announced after it, the host would show the signal as on.
    EXPECT_EQ (freshHost.changes.back().first, testSignal->getParameterIndex());
    EXPECT_EQ (freshHost.changes.back().second, 0.0f);
    // The DSP follows the restored values.
    EXPECT_NEAR (fresh.getDSP().getGainLinear(), std::pow (10.0f, -3.0f / 20.0f), 1.0e-4f);
}

// An unusable number does not reject the block. That parameter alone falls back to its default, 0
// for gain and 100 for dryWet, while the valid transientLength of 2 beside them is kept.
TEST_F (PluginStateTest, NonFiniteHostValuesTakeTheDefault)
{
    restore (makeBlock (stateXml (" version=\"1\"", "<Parameters><PARAM id=\"gain\" value=\"nan\"/>"
                                                    "<PARAM id=\"dryWet\" value=\"-inf\"/>"
                                                    "<PARAM id=\"transientLength\" value=\"2\"/></Parameters>")));
    EXPECT_EQ (processor->stateGeneration.load(), 1);
    EXPECT_FLOAT_EQ (get (ParameterIDs::gain), 0.0f);
    EXPECT_FLOAT_EQ (get (ParameterIDs::dryWet), 100.0f);
    EXPECT_FLOAT_EQ (get (ParameterIDs::transientLength), 2.0f);
    EXPECT_TRUE (std::isfinite (processor->getDSP().getGainLinear()));
}

// Saving, restoring and saving again must give the same bytes, so rounding or reordering anywhere
// on the way shows. The test signal stays untouched because a restore turns it off, which would
// make the blocks differ.
TEST_F (PluginStateTest, RoundTripIntoAFreshProcessorIsStable)
{
    set (ParameterIDs::gain, -7.5f);
    set (ParameterIDs::dryWet, 35.0f);
    set (ParameterIDs::bypass, 1.0f);
    set (ParameterIDs::testSignalFreq, 440.0f);
    auto display = PresetManager::createDefaultDisplayState();
    // One third has no finite decimal form and 0.9f widened to double is not 0.9, so both expose a
    // writer that keeps too few digits. The preset name needs escaping inside an XML attribute.
    display.setProperty (Ids::refLoopEnd, 1.0 / 3.0, nullptr);
    display.setProperty (Ids::curveDecay, (double) 0.9f, nullptr);
    display.setProperty (Ids::presetName, "Round <&> \"trip\"", nullptr);
    processor->setDisplayState (display);

    const auto first = save();
    OrvantaAudioProcessor fresh;
    fresh.setStateInformation (first.getData(), (int) first.getSize());
    juce::MemoryBlock second;
    fresh.getStateInformation (second);

    EXPECT_EQ (first, second);
    EXPECT_NEAR (fresh.getParameters().getRawParameterValue (ParameterIDs::testSignalFreq)->load(), 440.0f, 0.01f);
    EXPECT_EQ (fresh.getDisplayState()[Ids::presetName].toString(), "Round <&> \"trip\"");
    EXPECT_EQ (fresh.getDisplayState().getNumProperties(), 28);
}

TEST_F (PluginStateTest, AReferenceAndAPresetNamedWithAnyCharacterJuceHoldsReopenWhole)
{
    // A Linux file name is bytes: these decode to lone surrogates and to
    // characters past U+10FFFF, up to the largest JUCE's decoder makes, which
    // JUCE writes as their numbers. A project holding a reference and a
    // preset so named reopens with them and with every setting.
    for (const auto& name : oddFileNames())
    {
        const auto path = "/music/" + name.asString() + ".wav";
        SCOPED_TRACE (path);
        // Makes sure the odd characters really are in the path. Had they been lost while building
        // it, the comparison below would pass without testing them.
        for (const auto character : name.characters)
            ASSERT_TRUE (path.containsChar (character));
        set (ParameterIDs::gain, -7.5f);
        auto display = PresetManager::createDefaultDisplayState();
        display.setProperty (Ids::refFilePath, path, nullptr);
        display.setProperty (Ids::presetName, name.asString(), nullptr);
        display.setProperty (Ids::refLoopEnd, 0.25, nullptr);
        processor->setDisplayState (display);

        const auto block = save();
        // A new processor for each name, so a name that fails to load can't be hidden by the one
        // before it.
        OrvantaAudioProcessor reopened;
        reopened.setStateInformation (block.getData(), (int) block.getSize());
        EXPECT_EQ (reopened.getDisplayState()[Ids::refFilePath].toString(), path);
        EXPECT_EQ (reopened.getDisplayState()[Ids::presetName].toString(), name.asString());
        EXPECT_EQ ((double) reopened.getDisplayState()[Ids::refLoopEnd], 0.25);
        EXPECT_NEAR (reopened.getParameters().getRawParameterValue (ParameterIDs::gain)->load(), -7.5f, 0.01f);
    }
}

TEST_F (PluginStateTest, SavingOffTheMessageThreadDoesNotAskTheEditor)
{
    // The held tree says 1 and the editor's callback below says 2, so the saved viewMode tells
    // which of them was the source.
    juce::ValueTree held (Ids::display);
    held.setProperty (Ids::viewMode, 1, nullptr);
    processor->setDisplayState (held);

    // The caller owns the editor that createEditorIfNeeded returns. If the cast failed, the
    // pointer would be null and the assertion below would stop the test.
    std::unique_ptr<OrvantaAudioProcessorEditor> editor (
        dynamic_cast<OrvantaAudioProcessorEditor*> (processor->createEditorIfNeeded()));
    ASSERT_NE (editor, nullptr);
    // Atomic because a wrong implementation would run the callback on the host thread.
    std::atomic<int> captures { 0 };
    editor->captureDisplayState = [&captures] {
        ++captures;
        juce::ValueTree tree (Ids::display);
        tree.setProperty (Ids::viewMode, 2, nullptr);
        return tree;
    };

    juce::MemoryBlock block;
    std::thread hostThread ([&] { processor->getStateInformation (block); });
    // The message thread is blocked here and dispatches nothing, so a save that waited for it
    // would hang the test.
    hostThread.join();
    EXPECT_EQ (captures.load(), 0);
    const auto xml = juce::AudioProcessor::getXmlFromBinary (block.getData(), (int) block.getSize());
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getChildByName ("Display")->getIntAttribute ("viewMode"), 1);

    // On the message thread the editor stores its state first.
    processor->getStateInformation (block);
    EXPECT_EQ (captures.load(), 1);
    const auto xml2 = juce::AudioProcessor::getXmlFromBinary (block.getData(), (int) block.getSize());
    EXPECT_EQ (xml2->getChildByName ("Display")->getIntAttribute ("viewMode"), 2);

    // JUCE expects the processor to be told before its editor is destroyed. The reset also ends
    // the callback's life while captures, which it refers to, still exists.
    processor->editorBeingDeleted (editor.get());
    editor.reset();
}

} // namespace orvanta::test
