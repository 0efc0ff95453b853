/*
 * Runs saving, listing, loading, deleting and resetting of presets against a real processor and
 * real files in the default preset folder. A preset goes from the parameters and a captured
 * display tree into an XML file, and on loading it comes back through the parameters and the
 * applyDisplayState callback. The fixture keeps that tree in memory and counts the callbacks, so a
 * test can tell a refused load from one that applied something. Many checks first move the live
 * values away from the saved ones, because a load that did nothing would otherwise pass.
 */
#include "engine/OrvantaAudioProcessor.h"
#include "engine/ParameterIDs.h"
#include "services/DisplayState.h"
#include "services/PresetManager.h"
#include "support/OddFileNames.h"
#include "support/Utf16Text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <thread>

namespace orvanta::test
{

namespace Ids = DisplayStateIds;

/** A processor, a preset manager and a stand-in for the views: a tree that the
    callbacks capture from and apply to, following the rule that only present
    properties are applied. */
class PresetManagerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Emptied before the manager is built, since several tests assert the exact number of
        // presets and a file left by an aborted run would count as one.
        PresetManager::getDefaultPresetFolder().deleteRecursively();
        processor = std::make_unique<OrvantaAudioProcessor>();
        presets = std::make_unique<PresetManager> (processor->getParameters());
        presets->getDisplayState = [this] { return views.createCopy(); };
        presets->applyDisplayState = [this] (const juce::ValueTree& tree) {
            // Counted before the loop, so even a tree without properties shows up as a call.
            ++applyCount;
            for (int i = 0; i < tree.getNumProperties(); ++i)
                views.setProperty (tree.getPropertyName (i), tree.getProperty (tree.getPropertyName (i)), nullptr);
        };
        presets->onParametersLoaded = [this] { ++parametersLoadedCount; };
    }

    void TearDown() override
    {
        // The manager was built on the processor's parameters, so it has to go before the
        // processor does.
        presets.reset();
        processor.reset();
        PresetManager::getDefaultPresetFolder().deleteRecursively();
    }

    // Reads the value in the parameter's own units, such as -6 for a gain in decibels, not in the
    // 0 to 1 form that hosts use.
    float get (const char* id) { return processor->getParameters().getRawParameterValue (id)->load(); }

    // Takes a value in the parameter's own units and changes it the way a host or control would,
    // so listeners hear of it. setValueNotifyingHost expects the 0 to 1 form, hence the
    // conversion.
    void set (const char* id, float value)
    {
        auto* p = processor->getParameters().getParameter (id);
        p->setValueNotifyingHost (p->convertTo0to1 (value));
    }

    juce::File folder() const { return presets->getPresetFolder(); }

    // Puts any text into the preset folder without going through savePreset, and returns the kind
    // of entry that loadPreset takes. The name is the file name without its last extension, and
    // writing to the same file name again replaces the earlier text.
    PresetManager::PresetInfo writePreset (const juce::String& fileName, const juce::String& xml)
    {
        auto file = folder().getChildFile (fileName);
        file.replaceWithText (xml);
        return { file.getFileNameWithoutExtension(), file };
    }

    std::unique_ptr<OrvantaAudioProcessor> processor;
    std::unique_ptr<PresetManager> presets;
    juce::ValueTree views = PresetManager::createDefaultDisplayState();
    int applyCount = 0;
    int parametersLoadedCount = 0;
};

TEST_F (PresetManagerTest, ListsXmlFilesSortedIgnoringCase)
{
    ASSERT_TRUE (folder().isDirectory());
    EXPECT_TRUE (presets->getPresetList().isEmpty());

    for (auto name : { "b.xml", "A.xml", "c.txt", "Warm.v2.xml", ".hidden.xml" })
        folder().getChildFile (name).replaceWithText ("<Preset/>");
    folder().getChildFile ("folder.xml").createDirectory();
    folder().getChildFile ("sub").getChildFile ("deep.xml").create();

    // Three of the seven entries count: c.txt has the wrong extension, .hidden.xml is a hidden
    // file, folder.xml is a directory and deep.xml lies one level down. Plain character order
    // would give A, Warm.v2, b, because capitals come before small letters; ignoring case puts b
    // second. Only the last extension is cut, so Warm.v2 keeps its dot.
    const auto list = presets->getPresetList();
    ASSERT_EQ (list.size(), 3);
    EXPECT_EQ (list[0].name, "A");
    EXPECT_EQ (list[1].name, "b");
    EXPECT_EQ (list[2].name, "Warm.v2");
    EXPECT_EQ (list[2].file, folder().getChildFile ("Warm.v2.xml"));
}

TEST_F (PresetManagerTest, SaveAndLoadRestoreParametersAndDisplayState)
{
    set (ParameterIDs::gain, -6.0f);
    views.setProperty (Ids::fftOrder, 11, nullptr);
    // A third has no finite decimal form, which makes it a demanding value for the comparison of
    // file text with live numbers at the end of the test.
    views.setProperty (Ids::refLoopEnd, 1.0 / 3.0, nullptr);

    // The spaces around the name are dropped, both for the current name and for the file, which is
    // Bright.xml.
    ASSERT_TRUE (presets->savePreset ("  Bright  "));
    EXPECT_EQ (presets->getCurrentPresetName(), "Bright");
    EXPECT_FALSE (presets->isModified());
    EXPECT_TRUE (presets->getLastError().isEmpty());

    const auto file = folder().getChildFile ("Bright.xml");
    ASSERT_TRUE (file.existsAsFile());
    const auto text = file.loadFileAsString();
    EXPECT_TRUE (text.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"));
    const auto xml = juce::parseXML (file);
    ASSERT_NE (xml, nullptr);
    EXPECT_TRUE (xml->hasTagName ("Preset"));
    ASSERT_EQ (xml->getNumChildElements(), 2);
    EXPECT_TRUE (xml->getChildElement (0)->hasTagName ("Parameters"));
    EXPECT_TRUE (xml->getChildElement (1)->hasTagName ("Display"));

    // Move away from the preset, then load it back.
    set (ParameterIDs::gain, 3.0f);
    views.setProperty (Ids::fftOrder, 15, nullptr);
    views.setProperty (Ids::refLoopEnd, 30.0, nullptr);
    // Giving a name also makes the present state count as unmodified, so the load below has to
    // bring back the name as well as the values.
    presets->setCurrentPresetName ("Other");

    const auto list = presets->getPresetList();
    ASSERT_EQ (list.size(), 1);
    EXPECT_TRUE (presets->loadPreset (list[0]));
    EXPECT_NEAR (get (ParameterIDs::gain), -6.0f, 1.0e-4f);
    EXPECT_EQ ((int) views[Ids::fftOrder], 11);
    EXPECT_EQ (parametersLoadedCount, 1);
    EXPECT_EQ (presets->getCurrentPresetName(), "Bright");
    // The text of the file compares equal to the typed values the views hold.
    EXPECT_FALSE (presets->isModified());
}

TEST_F (PresetManagerTest, LoadingAPresetResyncsTheDsp)
{
    // Wired as the editor wires it.
    presets->onParametersLoaded = [this] { processor->getParameterListener()->syncAll(); };
    processor->prepareToPlay (48000.0, 512);
    set (ParameterIDs::gain, -9.0f);
    set (ParameterIDs::dryWet, 30.0f);
    ASSERT_TRUE (presets->savePreset ("Quiet"));

    // The preset holds what the parameters hold, so loading it changes no
    // parameter and fires no listener: the DSP is back only through the sync.
    auto& dsp = processor->getDSP();
    // Set directly on the DSP, past the parameters: 0 dB and fully wet now disagree with the -9 dB
    // and 30 % that the parameters still hold.
    dsp.setGainDb (0.0f);
    dsp.setDryWet (1.0f);
    ASSERT_TRUE (presets->loadPreset (presets->getPresetList()[0]));
    // -9 dB is a linear factor of 10^(-9/20), about 0.355, and 30 % becomes a proportion of 0.3.
    EXPECT_NEAR (dsp.getGainLinear(), std::pow (10.0f, -9.0f / 20.0f), 1.0e-5f);
    EXPECT_NEAR (dsp.getWetProportion(), 0.3f, 1.0e-5f);
}

TEST_F (PresetManagerTest, ModifiedFollowsParametersFromAnyThreadAndTheViews)
{
    ASSERT_TRUE (presets->savePreset ("Base"));
    EXPECT_FALSE (presets->isModified());

    // Host automation arrives on another thread.
    std::thread automation ([this] { set (ParameterIDs::dryWet, 50.0f); });
    // Joining first means the change is complete before the flag is read, so the check does not
    // depend on timing.
    automation.join();
    EXPECT_TRUE (presets->isModified());

    // The name is the same as before, but setting it makes the present state the new reference, so
    // the 50 % just set no longer counts as a change.
    presets->setCurrentPresetName ("Base");
    EXPECT_FALSE (presets->isModified());

    views.setProperty (Ids::viewMode, 2, nullptr);
    EXPECT_TRUE (presets->isModified());
    // The views are compared by content, so going back to the value they had at the reference
    // clears the flag without any save.
    views.setProperty (Ids::viewMode, 0, nullptr);
    EXPECT_FALSE (presets->isModified());

    // Without a way to capture the views only parameters count.
    presets->getDisplayState = nullptr;
    views.setProperty (Ids::viewMode, 1, nullptr);
    EXPECT_FALSE (presets->isModified());

    // An empty name stands for the initial state and reads back as Init.
    presets->setCurrentPresetName ("");
    EXPECT_EQ (presets->getCurrentPresetName(), "Init");
}

TEST_F (PresetManagerTest, ResetToInitRestoresDefaultsAndIsNotModified)
{
    set (ParameterIDs::gain, -20.0f);
    set (ParameterIDs::bypass, 1.0f);
    views.setProperty (Ids::channelMode, 2, nullptr);
    ASSERT_TRUE (presets->savePreset ("Loud"));

    // The state was just saved as Loud with values off their defaults, so the reset has to bring
    // back the parameters, the views and the name together, and then take the result as its new
    // reference.
    presets->resetToInit();
    EXPECT_FLOAT_EQ (get (ParameterIDs::gain), 0.0f);
    EXPECT_FLOAT_EQ (get (ParameterIDs::bypass), 0.0f);
    EXPECT_EQ ((int) views[Ids::channelMode], 0);
    EXPECT_EQ (presets->getCurrentPresetName(), "Init");
    EXPECT_FALSE (presets->isModified());
}

TEST_F (PresetManagerTest, DeletingTheCurrentPresetRenamesTheStateOnly)
{
    set (ParameterIDs::gain, -3.0f);
    ASSERT_TRUE (presets->savePreset ("Keep"));
    ASSERT_TRUE (presets->savePreset ("Gone"));
    // Both files hold -3 dB, so -9 dB survives below only if deleting neither loads a preset nor
    // resets the parameters.
    set (ParameterIDs::gain, -9.0f);
    EXPECT_TRUE (presets->isModified());

    auto list = presets->getPresetList();
    ASSERT_EQ (list.size(), 2);
    EXPECT_EQ (list[0].name, "Gone");
    const auto applied = applyCount;
    EXPECT_TRUE (presets->deletePreset (list[0]));
    EXPECT_FALSE (list[0].file.exists());
    // The name falls back to Init and the state as it stands becomes the reference, which is why
    // the earlier edit stops counting as modified.
    EXPECT_EQ (presets->getCurrentPresetName(), "Init");
    EXPECT_FALSE (presets->isModified());
    EXPECT_NEAR (get (ParameterIDs::gain), -9.0f, 1.0e-4f);
    EXPECT_EQ (applyCount, applied);

    // With a name current that belongs to neither file, deleting Keep must leave the name alone.
    presets->setCurrentPresetName ("Mine");
    EXPECT_TRUE (presets->deletePreset (list[1]));
    EXPECT_EQ (presets->getCurrentPresetName(), "Mine");

    // Gone already, and anything outside the preset folder, is refused.
    EXPECT_FALSE (presets->deletePreset (list[1]));
    const auto outside = folder().getParentDirectory().getChildFile ("Keep.xml");
    ASSERT_TRUE (outside.replaceWithText ("<Preset/>"));
    // The name is acceptable and the file exists, so its location is the one reason left to
    // refuse.
    EXPECT_FALSE (presets->deletePreset ({ "Keep", outside }));
    EXPECT_TRUE (outside.existsAsFile());
    EXPECT_FALSE (presets->getLastError().isEmpty());
    // TearDown deletes the preset folder only, and this file lies in the parent of that folder.
    outside.deleteFile();
}

TEST_F (PresetManagerTest, UnsafeNamesAreRefusedWithAReason)
{
    // The limit counts bytes. An x takes one byte in UTF-8, so this name is one over, while the
    // row of y in the accepted names below sits exactly on the limit.
    const juce::String tooLong = juce::String::repeatedString ("x", PresetManager::kMaxNameBytes + 1);
    const juce::String unsafe[] = { "",       "   ",     "../../x", "/tmp/x", "~/x",         ".hidden", "a/b",
                                    "a\\b",   "x..y",    "..",      "line\nbreak", juce::String ("tab\there"),
                                    tooLong };
    for (const auto& name : unsafe)
    {
        // The save and the static check have to agree on each name, and the refused save has to
        // leave a message behind.
        EXPECT_FALSE (presets->savePreset (name)) << name;
        EXPECT_FALSE (presets->getLastError().isEmpty()) << name;
        EXPECT_TRUE (PresetManager::checkPresetName (name).failed()) << name;
    }
    EXPECT_EQ (presets->getCurrentPresetName(), "Init");
    EXPECT_TRUE (presets->getPresetList().isEmpty());
    // The name ../../x would climb out of the preset folder, so the first and second folders above
    // it are searched for a stray x.xml.
    EXPECT_FALSE (folder().getParentDirectory().getChildFile ("x.xml").exists());
    EXPECT_FALSE (folder().getParentDirectory().getParentDirectory().getChildFile ("x.xml").exists());

    // The literal is split after \x9c because b and e are hex digits and would otherwise be read
    // as part of the escape.
    const juce::String safe[] = { "Warm Pad", "Mix v2.1", juce::CharPointer_UTF8 ("\xc3\x9c" "ber"),
                                  juce::String::repeatedString ("y", PresetManager::kMaxNameBytes) };
    for (const auto& name : safe)
    {
        EXPECT_TRUE (presets->savePreset (name)) << name << ": " << presets->getLastError();
        // The extension is appended, not swapped in: replacing what follows the last dot would
        // turn Mix v2.1 into Mix v2.xml.
        EXPECT_TRUE (folder().getChildFile (name + ".xml").existsAsFile()) << name;
    }
}

TEST_F (PresetManagerTest, SavingUnderAnExistingNameReplacesTheFile)
{
    set (ParameterIDs::gain, -1.0f);
    ASSERT_TRUE (presets->savePreset ("Same"));
    set (ParameterIDs::gain, -2.0f);
    ASSERT_TRUE (presets->savePreset ("Same"));
    // Moved away from both saved values, so -2 can only come from the file, and only from the
    // second save.
    set (ParameterIDs::gain, 0.0f);
    ASSERT_EQ (presets->getPresetList().size(), 1);
    presets->loadPreset (presets->getPresetList()[0]);
    EXPECT_NEAR (get (ParameterIDs::gain), -2.0f, 1.0e-4f);
}

TEST_F (PresetManagerTest, LoadingForeignOrPartialFiles)
{
    // Another root name and another case of the child names still load.
    auto foreign = writePreset ("Foreign.xml", "<Other><parameters><PARAM id=\"gain\" value=\"-12\"/></parameters>"
                                               "<display viewMode=\"2\" fftOrder=\"10\"/></Other>");
    EXPECT_TRUE (presets->loadPreset (foreign));
    EXPECT_NEAR (get (ParameterIDs::gain), -12.0f, 1.0e-4f);
    EXPECT_EQ ((int) views[Ids::viewMode], 2);
    EXPECT_EQ (views[Ids::fftOrder], juce::var (10));
    // The file spells the element in lower case. A tree taken over exactly as read would bring
    // that spelling along, but the state has to keep the type name that saved presets carry.
    EXPECT_TRUE (processor->getParameters().copyState().hasType ("Parameters"));

    // Without "Display" the full default state is applied.
    views.setProperty (Ids::refTrimDb, 5.0, nullptr);
    auto noDisplay = writePreset ("NoDisplay.xml", "<Preset><Parameters/></Preset>");
    // An empty Parameters element is enough for the load to succeed, unlike the file further down
    // that has none.
    EXPECT_TRUE (presets->loadPreset (noDisplay));
    EXPECT_EQ ((int) views[Ids::viewMode], 0);
    EXPECT_EQ ((int) views[Ids::fftOrder], 13);
    EXPECT_EQ ((double) views[Ids::refTrimDb], 0.0);
    EXPECT_FALSE (presets->isModified());

    // A "Display" without "fftOrder" leaves the analyser's order alone; the
    // captured state then has one property more than the snapshot.
    views.setProperty (Ids::fftOrder, 9, nullptr);
    auto partial = writePreset ("Partial.xml", "<Preset><Display viewMode=\"1\"/></Preset>");
    // The result tells whether parameters were loaded, not whether anything happened: this call
    // gives false, yet the display part is applied and the current name changes.
    EXPECT_FALSE (presets->loadPreset (partial)); // no parameters in it
    EXPECT_EQ ((int) views[Ids::fftOrder], 9);
    EXPECT_EQ ((int) views[Ids::viewMode], 1);
    EXPECT_EQ (presets->getCurrentPresetName(), "Partial");
    EXPECT_TRUE (presets->isModified());

    // Lacking a property other than the five spectrum ones is completed from the defaults.
    auto completed = writePreset ("Completed.xml", "<Preset><Display fftOrder=\"12\" overlapFactor=\"8\" "
                                                   "curveDecay=\"0.9\" slope=\"3\" smoothing=\"1\"/></Preset>");
    // All five spectrum properties are in the file, so only others such as refTrimDb are missing.
    // With these filled in from the defaults, the captured state and the reference hold the same
    // properties and compare equal.
    presets->loadPreset (completed);
    EXPECT_FALSE (presets->isModified());
}

TEST_F (PresetManagerTest, APresetSavedAsUtf16ReadsAsTheSameFileInUtf8)
{
    // As a text editor may leave it: characters past ASCII as they are, past
    // U+FFFF too (a surrogate pair in UTF-16), and saved in UTF-16 with a
    // byte-order mark, either way round.
    const juce::String text (juce::CharPointer_UTF8 (
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!-- R\xc3\xa9glage \xe9\x9f\xb3 \xf0\x9f\x8e\xb5 -->\n"
        "<Preset>\n  <Parameters><PARAM id=\"gain\" value=\"-12\"/></Parameters>\n"
        "  <Display viewMode=\"2\" refFilePath=\"/home/\xe3\x83\xa6/\xf0\x9f\x98\x80\xf4\x8f\xbf\xbf/\xc3\xa9t\xc3\xa9.wav\"/>\n"
        "</Preset>\n"));
    const auto utf8 = writePreset ("Utf8.xml", text);
    const auto fromUtf8 = PresetManager::readPresetXml (utf8.file);
    ASSERT_NE (fromUtf8, nullptr);
    // U+1F600 is the byte sequence f0 9f 98 80 in the text above. Finding it as one character
    // shows that the UTF-8 copy was decoded properly before the other two are measured against it.
    ASSERT_TRUE (fromUtf8->getChildByName ("Display")->getStringAttribute ("refFilePath").containsChar (0x1f600));

    for (const bool bigEndian : { false, true })
    {
        SCOPED_TRACE (bigEndian ? "UTF-16BE" : "UTF-16LE");
        // The text goes on declaring UTF-8 in its header, so the reader has to follow the actual
        // encoding of the bytes and not that declaration.
        const auto bytes = utf16FileOf (utf16UnitsOf (text), bigEndian);
        const auto file = folder().getChildFile ("Utf16.xml");
        ASSERT_TRUE (file.replaceWithData (bytes.data(), bytes.size()));

        const auto fromUtf16 = PresetManager::readPresetXml (file);
        ASSERT_NE (fromUtf16, nullptr);
        // False means that the order of the attributes counts too, so the trees must match
        // exactly.
        EXPECT_TRUE (fromUtf16->isEquivalentTo (fromUtf8.get(), false));
        // Reset on each pass, or the second byte order could pass on the -12 that the first one
        // loaded.
        set (ParameterIDs::gain, 0.0f);
        EXPECT_TRUE (presets->loadPreset ({ "Utf16", file }));
        EXPECT_NEAR (get (ParameterIDs::gain), -12.0f, 1.0e-4f);
        EXPECT_EQ (views[Ids::refFilePath].toString(),
                   fromUtf8->getChildByName ("Display")->getStringAttribute ("refFilePath"));
    }
}

TEST_F (PresetManagerTest, APresetNamedWithAnyCharacterJuceHoldsLoadsWhole)
{
    // A name typed or pasted can hold what a Linux file name holds: bytes that
    // JUCE decodes to lone surrogates and to characters past U+10FFFF, up to
    // the largest its decoder makes, which JUCE writes as their numbers. The
    // preset is listed under its name and loads with its reference.
    for (const auto& name : oddFileNames())
    {
        SCOPED_TRACE (name.bytes);
        // The same odd characters go into the file name and into an attribute, so one pass covers
        // both ways of storing them.
        const auto path = "/music/" + name.asString() + ".wav";
        set (ParameterIDs::gain, -9.0f);
        views.setProperty (Ids::refFilePath, path, nullptr);
        ASSERT_TRUE (presets->savePreset (name.asString())) << presets->getLastError();

        set (ParameterIDs::gain, 0.0f);
        views.setProperty (Ids::refFilePath, "", nullptr);
        presets->setCurrentPresetName ("Other");
        const auto list = presets->getPresetList();
        // Presets from earlier passes stay in the folder, so the entry is looked up by its name
        // and not by its position.
        const auto* listed = std::find_if (list.begin(), list.end(),
                                           [&] (const auto& preset) { return preset.name == name.asString(); });
        ASSERT_NE (listed, list.end());
        EXPECT_TRUE (presets->loadPreset (*listed));
        EXPECT_EQ (presets->getCurrentPresetName(), name.asString());
        EXPECT_EQ (views[Ids::refFilePath].toString(), path);
        EXPECT_NEAR (get (ParameterIDs::gain), -9.0f, 1.0e-4f);
    }
}

TEST_F (PresetManagerTest, UnusableValuesFallBackToDefaults)
{
    set (ParameterIDs::gain, -6.0f);
    set (ParameterIDs::dryWet, 40.0f);
    views.setProperty (Ids::fftOrder, 9, nullptr);
    auto bad = writePreset ("Bad.xml", "<Preset><Parameters><PARAM id=\"gain\" value=\"nan\"/>"
                                       "<PARAM id=\"dryWet\" value=\"inf\"/></Parameters>"
                                       "<Display fftOrder=\"nan\" viewMode=\"inf\"/></Preset>");
    EXPECT_TRUE (presets->loadPreset (bad));
    // The gain was -6 and the mix 40 before the load, so 0 and 100 show that an unusable number
    // resets the parameter instead of leaving it as it was.
    EXPECT_FLOAT_EQ (get (ParameterIDs::gain), 0.0f);
    EXPECT_FLOAT_EQ (get (ParameterIDs::dryWet), 100.0f);
    // fftOrder counts as missing and keeps the analyser's value; viewMode takes the default.
    EXPECT_EQ ((int) views[Ids::fftOrder], 9);
    EXPECT_EQ ((int) views[Ids::viewMode], 0);
}

TEST_F (PresetManagerTest, MalformedFileChangesNothing)
{
    set (ParameterIDs::gain, -6.0f);
    views.setProperty (Ids::viewMode, 2, nullptr);
    presets->setCurrentPresetName ("Current");
    // Changed after the state was named, so isModified is true before each attempt. A failed load
    // that took a new reference would clear it.
    set (ParameterIDs::dryWet, 70.0f);

    // Elements that are never closed, text that is not XML, and an empty file.
    for (const char* text : { "<Preset><Parameters>", "not xml at all", "" })
    {
        auto broken = writePreset ("Broken.xml", text);
        const auto applied = applyCount;
        EXPECT_FALSE (presets->loadPreset (broken)) << text;
        EXPECT_EQ (applyCount, applied);
        EXPECT_EQ (presets->getCurrentPresetName(), "Current");
        EXPECT_TRUE (presets->isModified());
        EXPECT_NEAR (get (ParameterIDs::gain), -6.0f, 1.0e-4f);
        EXPECT_EQ ((int) views[Ids::viewMode], 2);
    }
    EXPECT_FALSE (presets->loadPreset ({ "Missing", folder().getChildFile ("Missing.xml") }));
}

TEST_F (PresetManagerTest, AFileMadeToHurtChangesNothingAndIsNeverParsed)
{
    // Presets travel between users. Deep enough, one overflowed the parser's
    // stack and took the host down; wide enough, reading it into the display
    // state stalled the host for minutes. Each is refused before it is parsed.
    set (ParameterIDs::gain, -6.0f);
    views.setProperty (Ids::viewMode, 2, nullptr);
    presets->setCurrentPresetName ("Current");

    // Each of its own name: the display state adds each by a linear search.
    const auto distinctAttributes = [] (int count) {
        juce::MemoryOutputStream text;
        for (int i = 0; i < count; ++i)
            text << "a" << i << "=\"1\" ";
        return text.toString();
    };
    // Each case carries a usable gain of 3 dB, so if any part of the file were applied, the gain
    // would no longer be -6.
    const auto parameters = juce::String ("<Parameters><PARAM id=\"gain\" value=\"3\"/></Parameters>");
    struct Case
    {
        const char* what;
        juce::String text;
    };
    // Each case is excessive in its own way: in depth, in attributes on one element, in plain
    // length (2 << 20 is 2 097 152 spaces), or through an entity. In the last one the body holds
    // just &e; and the nesting sits in the DOCTYPE, so looking at the body alone would not reveal
    // it.
    const Case cases[] = {
        { "150 000 nested elements",
          "<Preset>" + parameters + juce::String::repeatedString ("<a>", 150000)
              + juce::String::repeatedString ("</a>", 150000) + "</Preset>" },
        { "a display state of 100 000 attributes",
          "<Preset>" + parameters + "<Display " + distinctAttributes (100000) + "/></Preset>" },
        { "larger than any preset", "<Preset>" + parameters + juce::String::repeatedString (" ", 2 << 20) + "</Preset>" },
        { "an entity parsed as 100 000 nested elements",
          "<!DOCTYPE Preset [<!ENTITY e \"" + juce::String::repeatedString ("<a>", 100000)
              + juce::String::repeatedString ("</a>", 100000) + "\">]><Preset>" + parameters + "&e;</Preset>" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto preset = writePreset ("Hurt.xml", c.text);
        // Asked directly as well as through loadPreset, which shows that the refusal already
        // happens in the reader.
        EXPECT_EQ (PresetManager::readPresetXml (preset.file), nullptr);
        const auto applied = applyCount;
        EXPECT_FALSE (presets->loadPreset (preset));
        EXPECT_EQ (applyCount, applied);
        EXPECT_EQ (presets->getCurrentPresetName(), "Current");
        EXPECT_NEAR (get (ParameterIDs::gain), -6.0f, 1.0e-4f);
        EXPECT_EQ ((int) views[Ids::viewMode], 2);
    }

    // A preset as this program writes it still loads.
    ASSERT_TRUE (presets->savePreset ("Kept"));
    set (ParameterIDs::gain, 0.0f);
    EXPECT_TRUE (presets->loadPreset ({ "Kept", folder().getChildFile ("Kept.xml") }));
    EXPECT_NEAR (get (ParameterIDs::gain), -6.0f, 1.0e-4f);
}

} // namespace orvanta::test
