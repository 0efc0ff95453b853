// The reference strip with its real loader thread and a real player: the load
// states, the loop fitted to each new file, loudness match and trim, the mouse
// gestures as JUCE delivers them, what repaints, and the player's silence once
// the strip is gone.

#include "views/ReferencePanel.h"

#include "services/DisplayState.h"
#include "services/SettingsStore.h"
#include "support/ProcessorFixture.h"
#include "support/SnapshotFiles.h"
#include "support/UiTestHelpers.h"
#include "ui/OrvantaLookAndFeel.h"
#include "views/ReferenceTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <vector>

namespace orvanta::test
{

namespace
{
// All file-based tests build on this rate: the WAV files from writeFile have 8 kHz samples, so
// 48000 / 8000 gives exactly six host samples per file sample and buffer lengths can be compared
// as whole numbers.
constexpr int kPanelWidth = 1100;
constexpr int kPanelHeight = 56;
constexpr double kHostRate = 48000.0;
const juce::String kDropPrompt ("Drop an audio file here or click to browse");
const juce::String kUnreadable ("Unsupported or unreadable file");

/** A press or drag on `c` whose press was at downPosition. */
juce::MouseEvent dragEvent (juce::Component& c, juce::Point<float> downPosition, juce::Point<float> position,
                            juce::Component* eventComponent = nullptr)
{
    // Passing a child as eventComponent makes the event belong to that child while the coordinates
    // stay as given, which lets a test offer the panel a child's press at the readout's own
    // position.
    auto* target = eventComponent != nullptr ? eventComponent : &c;
    const auto now = juce::Time::getCurrentTime();
    // The press position travels in every event, so a handler can measure the whole distance since
    // the press. The last argument marks the event as dragged as soon as the two positions differ.
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), position,
                             juce::ModifierKeys::leftButtonModifier, juce::MouseInputSource::defaultPressure, 0.0f,
                             0.0f,
                             0.0f, 0.0f, target, target, now, downPosition, now, 1, position != downPosition);
}

// Puts a chosen loudness straight into a buffer without decoding a file. The audio is silent, so a
// match gain that comes out right must come from the loudness field and not from measuring
// samples.
std::unique_ptr<ReferenceBuffer> bufferWithLoudness (float lufs)
{
    auto buffer = std::make_unique<ReferenceBuffer>();
    buffer->audio.setSize (2, 4800);
    buffer->audio.clear();
    buffer->loudness = lufs;
    return buffer;
}

/** Records what a component invalidates instead of painting through it. */
class RepaintRecorder : public juce::CachedComponentImage
{
public:
    void paint (juce::Graphics&) override {}
    bool invalidateAll() override
    {
        // A repaint of the whole component is recorded as an empty rectangle, so it still counts
        // in the size of areas. Returning false tells JUCE that the repaint is dealt with here,
        // and it goes no further up to a parent or window.
        areas.push_back ({});
        return false;
    }
    bool invalidate (const juce::Rectangle<int>& area) override
    {
        // Repaints of children reach the panel's cached image too, already converted to the
        // panel's coordinates. That is why the areas can be compared with a child's getBounds().
        areas.push_back (area);
        return false;
    }
    void releaseResources() override {}

    std::vector<juce::Rectangle<int>> areas;
};

class ReferencePanelTest : public PaletteRestoringTest
{
protected:
    void SetUp() override
    {
        {
            // Settings outlive a test run, so recent files left from before would break the check
            // that a failed load adds none. The inner scope ends this access before the panel is
            // built.
            auto access = SettingsStore::open();
            access->removeValue ("refRecentFiles");
            access->removeValue ("refBrowseDir");
        }
        player.prepare (kHostRate);
        panel = makePanel();
    }

    void TearDown() override
    {
        // The strip goes first, while the player, the loudness source and the look-and-feel it
        // uses still exist. Its callbacks also write to loadReports, which is declared after panel
        // and would otherwise be destroyed before it.
        panel.reset();
        PaletteRestoringTest::TearDown();
    }

    // Builds a strip on the fixture's shared player, with callbacks that count instead of acting.
    // A test may call it again for a fresh strip, but the player and the counters carry over.
    std::unique_ptr<ReferencePanel> makePanel()
    {
        auto p = std::make_unique<ReferencePanel> (player, lufs);
        p->setBounds (0, 0, kPanelWidth, kPanelHeight);
        // JUCE drops repaints of an invisible component, so the repaint test would record nothing
        // without this.
        p->setVisible (true);
        p->getSampleRate = [this]
        {
            // The strip asks for the rate when it requests a buffer, so this count stands in for
            // the number of requests in the loop drag test.
            ++rateRequests;
            return kHostRate;
        };
        p->onStateChanged = [this] { ++stateChanges; };
        p->onReferenceLoaded = [this] (bool ok) { loadReports.push_back (ok); };
        // The dialog is counted and its callback is left uncalled, as if the user had not yet
        // chosen a file. The menu below likewise never opens, so no test waits for a person.
        p->launchFileDialog = [this] (const juce::File&, std::function<void (const juce::File&)>) { ++dialogs; };
        p->launchFileMenu = [] (juce::PopupMenu, juce::Component&, std::function<void (int)>) {};
        return p;
    }

    juce::File writeFile (const juce::String& name, double seconds)
    {
        const auto file = folder[name];
        // EXPECT rather than ASSERT, because a fatal GoogleTest assertion returns without a value
        // and cannot be used in a function that returns a File.
        EXPECT_TRUE (writeSineWav (file, seconds)) << name;
        return file;
    }

    // A loaded file and a buffer in the player are two separate stages, hence two waits. Tests of
    // duration or loop need the first, tests of sound, length or gain the second.
    bool waitLoaded() { return tickUntil (*panel, [this] { return panel->isReferenceLoaded(); }); }
    bool waitForBuffer() { return tickUntil (*panel, [this] { return player.hasBuffer(); }); }
    bool waitUntilRead()
    {
        // Ends on success as well as on failure, and at once if no reading was ever started, as
        // with a folder. The caller has to check which of these happened.
        return tickUntil (*panel, [this] { return panel->getWaveform().getMessage() != "Reading..."; });
    }

    /** The strip's visible state: message, pill text, Clear, PLAY and MATCH. */
    void expectState (const juce::String& message, const juce::String& pill, bool clearShown, bool loaded)
    {
        auto& p = *panel;
        // The message is compared only for an unloaded strip, so callers pass an empty string
        // together with loaded. The other five checks run in both cases.
        if (! loaded)
            EXPECT_EQ (p.getWaveform().getMessage(), message);
        EXPECT_EQ (p.getWaveform().isShowingFile(), loaded);
        EXPECT_EQ (p.getFilePill().getButtonText(), pill);
        EXPECT_EQ (p.getClearButton().isVisible(), clearShown);
        EXPECT_EQ (p.getPlayButton().isEnabled(), loaded);
        EXPECT_EQ (p.getMatchButton().isEnabled(), loaded);
        EXPECT_EQ (p.isReferenceLoaded(), loaded);
    }

    TemporaryFolder folder;
    ReferencePlayer player;
    FakeLufsSource lufs;
    // Held here and declared before panel, so the look-and-feel is released after the strip that
    // draws with it.
    std::shared_ptr<OrvantaLnfHolder> lookAndFeel = getSharedLookAndFeel();
    std::unique_ptr<ReferencePanel> panel;
    int rateRequests = 0;
    int stateChanges = 0;
    int dialogs = 0;
    std::vector<bool> loadReports;
};
} // namespace

TEST_F (ReferencePanelTest, LoadsMoveThroughEmptyMissingReadingFailedAndLoaded)
{
    expectState (kDropPrompt, "No reference file", false, false);

    // Indexing the folder gives a path without creating the file. The state is checked straight
    // after the load with no tick in between, so this failure has to show immediately and not by
    // way of the loader thread.
    const auto missing = folder["gone.wav"];
    panel->loadUserFile (missing.getFullPathName());
    expectState ("File not found", "gone.wav", true, false);
    EXPECT_EQ (panel->getFilePath(), missing.getFullPathName());
    EXPECT_EQ (loadReports, std::vector<bool> { false });
    EXPECT_TRUE (SettingsStore::getRecentReferenceFiles().isEmpty());

    // Existing files the loader cannot read: each shows the loader's text.
    const auto garbage = folder["noise.wav"];
    ASSERT_TRUE (garbage.replaceWithText ("this is no RIFF header at all"));
    const auto m4a = writeFile ("song.m4a", 1.0); // no m4a decoder here, whatever the bytes
    // A directory with a .wav name exists on disk but is not a file, so it must give the same text
    // as a path that leads nowhere rather than the loader's message.
    const auto folderNamedWav = folder["album.wav"];
    ASSERT_TRUE (folderNamedWav.createDirectory());
    struct Case
    {
        juce::File file;
        juce::String message;
    };
    for (const auto& c : { Case { garbage, kUnreadable }, Case { m4a, kUnreadable },
                           Case { folderNamedWav, "File not found" } })
    {
        loadReports.clear();
        panel->loadUserFile (c.file.getFullPathName());
        // The two real files go to the loader thread and show the interim text first. The folder
        // is refused before that stage, so the check would fail for it.
        if (! c.file.isDirectory())
            EXPECT_EQ (panel->getWaveform().getMessage(), "Reading...");
        ASSERT_TRUE (waitUntilRead()) << c.file.getFileName();
        expectState (c.message, c.file.getFileName(), true, false);
        EXPECT_TRUE (std::find (loadReports.begin(), loadReports.end(), true) == loadReports.end());
    }

    const auto good = writeFile ("good.wav", 3.0);
    loadReports.clear();
    panel->loadUserFile (good.getFullPathName());
    ASSERT_TRUE (waitLoaded());
    expectState ({}, "good.wav", true, true);
    EXPECT_NEAR (panel->getWaveform().getDurationSeconds(), 3.0, 1.0e-9);
    // One load gives two reports: a false first, then the true when the file is in. Listeners must
    // not take the first false as the final word on a load.
    EXPECT_EQ (loadReports, (std::vector<bool> { false, true }));

    stateChanges = 0;
    // An empty path means no reference at all: the strip returns to its first state instead of
    // reporting a file that cannot be found, and it tells the owner once.
    panel->loadFile (juce::String());
    expectState (kDropPrompt, "No reference file", false, false);
    EXPECT_EQ (stateChanges, 1);
}

TEST_F (ReferencePanelTest, ARestoredProjectNamingAVanishedFileStopsThePreviousOne)
{
    panel->loadUserFile (writeFile ("playing.wav", 2.0).getFullPathName());
    ASSERT_TRUE (waitForBuffer());
    panel->setPlaying (true);

    const auto vanished = folder["moved away.wav"].getFullPathName();
    juce::ValueTree project (DisplayStateIds::display);
    project.setProperty (DisplayStateIds::refFilePath, vanished, nullptr);
    // The path makes the trip through a real project tree, which shows that reading the state
    // keeps a path whose file is gone. Dropping it there would leave the old file playing.
    const auto values = DisplayState::read (project);
    ASSERT_TRUE (values.refFilePath.has_value());
    panel->loadFileFromState (*values.refFilePath);

    expectState ("File not found", "moved away.wav", true, false);
    // Checked without a tick: the old audio has to leave the player at once, or it would go on
    // sounding under the name of another file.
    EXPECT_FALSE (player.hasBuffer());
    // What the owner stores next is the project's path, not the old file.
    EXPECT_EQ (panel->getFilePath(), vanished);
}

TEST_F (ReferencePanelTest, ASecondLoadSupersedesTheFirstAndOnlyItsResultIsSeen)
{
    // Sixty seconds against two makes the first file the slower one to analyse, so its result is
    // likely to be pending when the second load starts. The checks below hold whichever finishes
    // first.
    const auto first = writeFile ("first.wav", 60.0);
    const auto second = writeFile ("second.wav", 2.0);

    panel->loadUserFile (first.getFullPathName());
    juce::Thread::sleep (10); // the first analysis is under way, or even done
    panel->loadUserFile (second.getFullPathName());
    ASSERT_TRUE (waitLoaded());
    ASSERT_TRUE (waitForBuffer());
    // Thirty more ticks over at least 60 ms give a late result of the first load time to turn up.
    // Stopping as soon as the second is loaded could miss it overwriting the path or adding
    // another true report.
    for (int i = 0; i < 30; ++i)
    {
        panel->timerCallback();
        juce::Thread::sleep (2);
    }

    EXPECT_EQ (panel->getFileInfo().path, second.getFullPathName());
    EXPECT_NEAR (panel->getWaveform().getDurationSeconds(), 2.0, 1.0e-9);
    EXPECT_EQ (std::count (loadReports.begin(), loadReports.end(), true), 1);
    EXPECT_EQ (player.getLength(), (int) (2.0 * kHostRate));
}

TEST_F (ReferencePanelTest, PlayStaysOnAcrossLoadsAndClearingSwitchesItOff)
{
    const auto first = writeFile ("first.wav", 2.0);
    const auto second = writeFile ("second.wav", 3.0);
    panel->loadUserFile (first.getFullPathName());
    ASSERT_TRUE (waitLoaded());

    EXPECT_FALSE (panel->isPlaying());
    click (panel->getPlayButton(), { 14.0f, 14.0f });
    EXPECT_TRUE (panel->isPlaying());
    EXPECT_TRUE (player.isPlaying());

    panel->loadUserFile (second.getFullPathName());
    // The load takes the old buffer away immediately but leaves the playing flag on in both the
    // strip and the player, so sound resumes by itself when the new buffer arrives.
    EXPECT_FALSE (player.hasBuffer());
    EXPECT_TRUE (panel->isPlaying());
    EXPECT_TRUE (player.isPlaying());
    ASSERT_TRUE (waitForBuffer());
    // 2.0 * 48000 = 96000 samples, not the 144000 of the whole 3 s file: the player's buffer holds
    // the loop region and not the entire file.
    EXPECT_EQ (player.getLength(), (int) (2.0 * kHostRate)); // the first file's 2 s loop still fits
    EXPECT_EQ (panel->getFileInfo().path, second.getFullPathName());
    EXPECT_TRUE (player.isPlaying());

    panel->setTrimDb (-3.0f);
    panel->clearReference();
    expectState (kDropPrompt, "No reference file", false, false);
    EXPECT_FALSE (panel->isPlaying());
    EXPECT_FALSE (player.isPlaying());
    EXPECT_FALSE (player.hasBuffer());
    // Clearing resets what belongs to the file. Trim and the MATCH switch are the user's settings
    // and survive it.
    EXPECT_FLOAT_EQ (panel->getTrimDb(), -3.0f);
    EXPECT_TRUE (panel->isMatchEnabled());
    EXPECT_TRUE (panel->getFilePath().isEmpty());
}

TEST_F (ReferencePanelTest, EachNewFileKeepsThePreviousLoopWhereItFits)
{
    struct Case
    {
        double loopStart, loopEnd; // before the loads; negative: a fresh strip
        std::vector<double> durations;
        double expectedStart, expectedEnd;
    };
    // In the second row the loop starts at 30 s, beyond the 10 s file, so it is replaced by one
    // over the whole file. In the third, 5 to 50 s lies inside 90 s and is kept although it is
    // longer than the 20 s a fresh loop gets. In the first, a fresh loop is cut to the file's 0.5
    // s.
    const Case cases[] = {
        { -1.0, -1.0, { 0.5 }, 0.0, 0.5 },
        { 30.0, 50.0, { 10.0 }, 0.0, 10.0 },
        { 5.0, 50.0, { 90.0 }, 5.0, 50.0 },
        { -1.0, -1.0, { 0.5, 30.0 }, 0.0, 20.0 }, // 0.5 s is below min(30, 1): a fresh 20 s loop
    };
    for (const auto& c : cases)
    {
        // The new strip is built before the old one is destroyed, and both use the same player.
        // What the old one does to the player as it goes therefore happens before the new one
        // loads anything.
        panel = makePanel();
        if (c.loopStart >= 0.0)
            panel->setLoopRegion (c.loopStart, c.loopEnd);
        for (size_t i = 0; i < c.durations.size(); ++i)
        {
            const auto file = writeFile ("take" + juce::String ((int) i) + ".wav", c.durations[i]);
            panel->loadUserFile (file.getFullPathName());
            // For a second file this wait means something only because a load clears the loaded
            // state at once. Otherwise it would return on the first file, and the loop would be
            // checked too early.
            ASSERT_TRUE (waitLoaded());
        }
        EXPECT_DOUBLE_EQ (panel->getLoopStart(), c.expectedStart) << c.durations.back();
        EXPECT_DOUBLE_EQ (panel->getLoopEnd(), c.expectedEnd) << c.durations.back();
    }

    // Gestures cannot shrink a 0.5 s file's loop below its length.
    panel = makePanel();
    panel->loadUserFile (writeFile ("short.wav", 0.5).getFullPathName());
    ASSERT_TRUE (waitLoaded());
    // The requested loop is 0.1 s long, below the smallest allowed length of min(0.5, 1) = 0.5 s.
    // Widened to that, it can only be the whole file.
    panel->getWaveform().setLoop (0.1, 0.2, true);
    EXPECT_DOUBLE_EQ (panel->getLoopStart(), 0.0);
    EXPECT_DOUBLE_EQ (panel->getLoopEnd(), 0.5);
}

TEST_F (ReferencePanelTest, MatchGainIsMixMinusReferenceAndThePlayerAlwaysGetsTrimPlusMatch)
{
    const auto expectGain = [this]
    { EXPECT_FLOAT_EQ (player.getGainDb(), panel->getTrimDb() + panel->getMatchGainDb()); };

    // The buffer goes directly into the player, so no file is loaded and the loudness is exact.
    player.setBuffer (bufferWithLoudness (-14.0f));
    lufs.mixIntegrated = -9.0f;
    lufs.integrated = -21.0f; // what is heard, after a monitor chain: no part of the match
    panel->setTrimDb (-1.5f);
    expectGain();
    panel->setMatchEnabled (true);
    // -9 - (-14) = 5 dB of match, and with the trim of -1.5 dB the player gets 3.5 dB. Had the
    // match used the integrated value of -21 by mistake, it would be -7 dB.
    EXPECT_FLOAT_EQ (panel->getMatchGainDb(), 5.0f);
    EXPECT_FLOAT_EQ (player.getGainDb(), 3.5f);

    struct Case
    {
        float mix, reference, expected;
    };
    // The order of rows matters. The first two differ by -30 and +30 dB and are limited to 24 dB
    // either way; the third gives -20 - (-14) = -6 dB, and the last three expect exactly this
    // value to be held because one of their readings is unusable.
    const Case cases[] = {
        { -40.0f, -10.0f, -24.0f }, { -10.0f, -40.0f, 24.0f }, { -20.0f, -14.0f, -6.0f },
        { -100.0f, -14.0f, -6.0f }, // no mix reading: the previous gain stays
        { std::numeric_limits<float>::quiet_NaN(), -14.0f, -6.0f },
        { -9.0f, -100.0f, -6.0f }, // no reference loudness
    };
    for (const auto& c : cases)
    {
        player.setBuffer (bufferWithLoudness (c.reference));
        lufs.mixIntegrated = c.mix;
        panel->updateMatchGain (true);
        EXPECT_FLOAT_EQ (panel->getMatchGainDb(), c.expected) << c.mix << " " << c.reference;
        expectGain();
    }

    // Trim: clamped, NaN counts as 0, and the player follows every change.
    for (const auto& [given, stored] : { std::pair { 12.05f, 12.0f }, std::pair { -13.0f, -12.0f },
                                         std::pair { std::numeric_limits<float>::infinity(), 0.0f },
                                         std::pair { std::numeric_limits<float>::quiet_NaN(), 0.0f },
                                         std::pair { 2.5f, 2.5f } })
    {
        // Finite values outside the range go to the nearest limit, so 12.05 becomes 12. Infinity
        // is not limited to 12 but becomes 0 like NaN, so a broken value never turns into full
        // gain.
        panel->setTrimDb (given);
        EXPECT_FLOAT_EQ (panel->getTrimDb(), stored);
        expectGain();
    }

    // A click turning MATCH off drops the match; on again measures afresh.
    player.setBuffer (bufferWithLoudness (-14.0f));
    lufs.mixIntegrated = -9.0f;
    stateChanges = 0;
    // The strip has loaded no file here, so MATCH is disabled. It has to be enabled by hand before
    // a click can reach it.
    panel->getMatchButton().setEnabled (true);
    click (panel->getMatchButton(), { 10.0f, 14.0f });
    EXPECT_FALSE (panel->isMatchEnabled());
    // With the match dropped, the player is left with the last trim of 2.5 dB. The second click
    // measures -9 - (-14) = 5 dB again and brings it to 7.5 dB.
    EXPECT_FLOAT_EQ (panel->getMatchGainDb(), 0.0f);
    expectGain();
    click (panel->getMatchButton(), { 10.0f, 14.0f });
    EXPECT_FLOAT_EQ (panel->getMatchGainDb(), 5.0f);
    expectGain();
    EXPECT_EQ (stateChanges, 2);
}

TEST_F (ReferencePanelTest, WhileTheUserListensToTheReferenceNoMatchMeasuresIt)
{
    player.setBuffer (bufferWithLoudness (-14.0f));
    lufs.mixIntegrated = -9.0f;
    panel->setMatchEnabled (true);
    ASSERT_FLOAT_EQ (panel->getMatchGainDb(), 5.0f);

    // While the user listens, the match holds, even when the mix moves.
    bool listening = true;
    panel->isAuditioning = [&listening] { return listening; };
    // Mix and reference are now equally loud, so any measurement would give 0 dB. A gain still at
    // 5 shows that none of the three routes below, switching on, an explicit update or the
    // periodic one, has measured.
    lufs.mixIntegrated = -14.0f;
    panel->setMatchEnabled (true);
    panel->updateMatchGain (true);
    for (int i = 0; i < 2 * ReferencePanel::kRematchTicks; ++i)
        panel->timerCallback();
    EXPECT_FLOAT_EQ (panel->getMatchGainDb(), 5.0f);
    EXPECT_FLOAT_EQ (player.getGainDb(), 5.0f);

    // Back on the input, the periodic match follows the mix within a second.
    listening = false;
    lufs.mixIntegrated = -12.0f;
    // One full period of ticks is enough from any phase of the counter. The result is -12 - (-14)
    // = 2 dB.
    for (int i = 0; i < ReferencePanel::kRematchTicks; ++i)
        panel->timerCallback();
    EXPECT_FLOAT_EQ (panel->getMatchGainDb(), 2.0f);
}

TEST_F (ReferencePanelTest, ANewFileIsMatchedWhenItsFirstBufferArrives)
{
    lufs.mixIntegrated = -30.0f;
    panel->setTrimDb (1.0f);
    panel->loadUserFile (writeFile ("loud.wav", 3.0).getFullPathName());
    EXPECT_FLOAT_EQ (player.getGainDb(), 1.0f); // the old match is dropped at once
    ASSERT_TRUE (waitForBuffer());

    const auto reference = panel->getFileInfo().integratedLufs;
    // -100 stands for no reading. Without this check the expected gain below would be worked out
    // from a loudness that was never measured.
    ASSERT_GT (reference, -100.0f);
    // The file's loudness comes from the real analysis, so the expected value is computed from it
    // with the same 24 dB limits instead of being written down.
    EXPECT_NEAR (panel->getMatchGainDb(), juce::jlimit (-24.0f, 24.0f, -30.0f - reference), 1.0e-4);
    EXPECT_FLOAT_EQ (player.getGainDb(), 1.0f + panel->getMatchGainDb());
}

TEST_F (ReferencePanelTest, TrimDragIsAbsoluteFromThePressAndEndsOnceThoughEveryEventArrivesTwice)
{
    HintManager hints;
    panel->setHintManager (&hints);
    // The press point comes from the panel's layout, so the test follows the readout if it moves.
    const auto press = panel->getTrimReadoutArea().getCentre().toFloat();

    // The panel listens to itself, so JUCE hands it each of its own events twice.
    const auto twice = [this] (void (ReferencePanel::*handler) (const juce::MouseEvent&), const juce::MouseEvent& e)
    {
        (panel.get()->*handler) (e);
        (panel.get()->*handler) (e);
    };

    twice (&ReferencePanel::mouseDown, dragEvent (*panel, press, press));
    // Upward is louder: 100 px give 10 dB, and 200 and 300 px would give 20 and 30 but stop at 12.
    // The doubled events must not add up, which the second, unclamped drag below shows.
    for (float dy : { -100.0f, -200.0f, -300.0f })
        twice (&ReferencePanel::mouseDrag, dragEvent (*panel, press, press.translated (0.0f, dy)));
    EXPECT_FLOAT_EQ (panel->getTrimDb(), 12.0f);
    // The trim changes during the drag, but the owner is told at release. The second copy of the
    // mouse-up finds the drag already over and reports nothing.
    EXPECT_EQ (stateChanges, 0);
    twice (&ReferencePanel::mouseUp, dragEvent (*panel, press, press.translated (0.0f, -300.0f)));
    EXPECT_EQ (stateChanges, 1);
    EXPECT_FLOAT_EQ (player.getGainDb(), 12.0f + panel->getMatchGainDb());

    // A second drag starts from where the first left the trim: 10 px a dB.
    twice (&ReferencePanel::mouseDown, dragEvent (*panel, press, press));
    twice (&ReferencePanel::mouseDrag, dragEvent (*panel, press, press.translated (0.0f, 53.0f)));
    twice (&ReferencePanel::mouseUp, dragEvent (*panel, press, press.translated (0.0f, 53.0f)));
    // 53 px down is 5.3 dB, so 12 - 5.3 = 6.7. If each copy of the event added its distance, the
    // result would be 1.4.
    EXPECT_NEAR (panel->getTrimDb(), 6.7f, 1.0e-5);
    EXPECT_EQ (stateChanges, 2);

    // Presses beside the readout, or on a child, start no trim.
    const juce::Point<float> beside (press.x - 60.0f, press.y);
    panel->mouseDown (dragEvent (*panel, beside, beside));
    panel->mouseDrag (dragEvent (*panel, beside, beside.translated (0.0f, -50.0f)));
    panel->mouseUp (dragEvent (*panel, beside, beside));
    const auto onChild = press; // whatever its coordinates, a child's event is not the panel's
    // The position lies on the readout, but the event belongs to the MATCH button. The panel must
    // look at the event's component and not at coordinates alone, which are relative to that
    // component.
    panel->mouseDown (dragEvent (*panel, onChild, onChild, &panel->getMatchButton()));
    panel->mouseDrag (dragEvent (*panel, onChild, onChild.translated (0.0f, -50.0f), &panel->getMatchButton()));
    panel->mouseUp (dragEvent (*panel, onChild, onChild, &panel->getMatchButton()));
    EXPECT_NEAR (panel->getTrimDb(), 6.7f, 1.0e-5);
    EXPECT_EQ (stateChanges, 2);
}

TEST_F (ReferencePanelTest, ALoopDragRequestsOneBufferFourTicksAfterItRestsAndOneAtMouseUp)
{
    panel->loadUserFile (writeFile ("ten.wav", 10.0).getFullPathName());
    ASSERT_TRUE (waitForBuffer());
    HintManager hints;
    panel->setHintManager (&hints);

    auto& waveform = panel->getWaveform();
    const juce::Point<float> down ((float) waveform.secondsToX (5.0), 14.0f);
    // The waveform handles its own events; the panel, listening, sees them too.
    const auto deliver = [&] (void (juce::Component::*handler) (const juce::MouseEvent&), juce::Point<float> at)
    {
        const auto e = dragEvent (waveform, down, at);
        (waveform.*handler) (e);
        (static_cast<juce::Component&> (*panel).*handler) (e);
    };

    // Loading has asked for the rate as well, so the counters start afresh for the drag.
    rateRequests = 0;
    stateChanges = 0;
    deliver (&juce::Component::mouseDown, down);
    for (float dx : { -10.0f, -20.0f, -30.0f })
        deliver (&juce::Component::mouseDrag, down.translated (dx, 0.0f));
    // Each drag step reports the changed loop, but none of them requests a buffer. Decoding for
    // every mouse move is what the delay in ticks avoids.
    EXPECT_EQ (stateChanges, 3);

    for (int tick = 1; tick <= 3; ++tick)
        panel->timerCallback();
    EXPECT_EQ (rateRequests, 0);
    panel->timerCallback();
    EXPECT_EQ (rateRequests, 1);
    // Further ticks must not repeat the request, so the wait ends with it and does not start over
    // until the loop changes again.
    for (int tick = 0; tick < 10; ++tick)
        panel->timerCallback();
    EXPECT_EQ (rateRequests, 1);

    deliver (&juce::Component::mouseUp, down.translated (-30.0f, 0.0f));
    // The release requests its buffer directly, without waiting for ticks, and adds a fourth state
    // report to the three of the drag.
    EXPECT_EQ (rateRequests, 2);
    EXPECT_EQ (stateChanges, 4);
    // The panel also heard the whole gesture as a listener, and a vertical or horizontal drag on
    // the waveform must not be taken for a trim drag.
    EXPECT_FLOAT_EQ (panel->getTrimDb(), 0.0f);

    // The buffer that arrives is the new, shorter region, decoded afresh (8 kHz
    // file samples, six host samples each).
    const auto fileSamples = (int) ((panel->getLoopEnd() - panel->getLoopStart()) * 8000.0);
    // The full 10 s would be 80000 file samples. Staying below that makes sure the wait that
    // follows cannot be satisfied by the buffer from before the drag.
    ASSERT_LT (fileSamples, 80000);
    EXPECT_TRUE (tickUntil (*panel, [&] { return player.getLength() == fileSamples * 6; }));
}

TEST_F (ReferencePanelTest, ThePlayHeadRepaintsOnlyWhilePlayingAndOnlyItsColumns)
{
    panel->loadUserFile (writeFile ("ten.wav", 10.0).getFullPathName());
    ASSERT_TRUE (waitForBuffer());
    juce::AudioBuffer<float> scratch (2, 480);
    player.process (scratch, 480); // the audio thread takes the buffer

    // The component takes ownership of the recorder, so the raw pointer is valid until the cached
    // image is replaced or the panel is destroyed.
    auto* recorder = new RepaintRecorder();
    panel->setCachedComponentImage (recorder);
    recorder->areas.clear();

    // Idle: the timer runs (and re-matches once a second) without repainting.
    for (int i = 0; i < 2 * ReferencePanel::kRematchTicks; ++i)
        panel->timerCallback();
    EXPECT_TRUE (recorder->areas.empty());

    panel->setPlaying (true);
    // Switching to playing repaints the button as well. Clearing afterwards leaves just what the
    // timer causes.
    recorder->areas.clear();
    const auto waveformBounds = panel->getWaveform().getBounds();
    for (int i = 0; i < 10; ++i)
    {
        // 480 samples at 48 kHz are 10 ms. Even over the panel's full 1100 px, a 10 s file moves
        // the play head by about 1.1 px per step, so narrow areas are enough to cover its old and
        // new columns.
        player.process (scratch, 480); // 10 ms of playback
        panel->timerCallback();
    }
    EXPECT_GE (recorder->areas.size(), 10u);
    for (const auto& area : recorder->areas)
    {
        EXPECT_LE (area.getWidth(), 3) << area.toString();
        EXPECT_TRUE (waveformBounds.contains (area)) << area.toString();
    }

    // A play head that stands still repaints nothing.
    recorder->areas.clear();
    // The player processes nothing during these ticks, so its position stays put although it is
    // still playing.
    for (int i = 0; i < 5; ++i)
        panel->timerCallback();
    EXPECT_TRUE (recorder->areas.empty());

    // Stopped: the play head is taken away once.
    panel->setPlaying (false);
    recorder->areas.clear();
    for (int i = 0; i < 5; ++i)
        panel->timerCallback();
    // The first tick after the stop sets the position to -1, which means no play head, and
    // repaints where it was. The other four find nothing left to remove.
    EXPECT_EQ (recorder->areas.size(), 1u);
    EXPECT_DOUBLE_EQ (panel->getWaveform().getPlayheadSeconds(), -1.0);

    // This deletes the recorder, so the pointer must not be used after it.
    panel->setCachedComponentImage (nullptr);
}

TEST_F (ReferencePanelTest, HoverHintsNameTheChildUnderTheMouse)
{
    HintManager hints;
    panel->setHintManager (&hints);

    // Events of children reach the panel because it listens to them, so one handler has to pick
    // the hint by the component in the event.
    const auto enter = [this] (juce::Component& c)
    {
        const auto e = makeMouseEvent (c, { 2.0f, 2.0f });
        panel->mouseEnter (e);
    };
    enter (panel->getWaveform());
    EXPECT_EQ (hints.getTopContent().text, "Browse for a reference file");
    enter (panel->getCloseButton());
    EXPECT_EQ (hints.getTopContent().label, "CLICK | KEY B");
    enter (*panel);
    enter (*panel); // the panel's own enter arrives twice
    // Moving from child to child here sends no exit. One remaining hint means that each enter
    // replaces the one before instead of stacking on it.
    EXPECT_EQ (hints.getNumHints(), 1);
    EXPECT_EQ (hints.getTopContent().label, "DRAG");
    EXPECT_EQ (hints.getTopContent().text, "Reference trim  |  Drop a file to load");
    panel->mouseExit (makeMouseEvent (*panel, { 2.0f, 2.0f }));
    // A single exit is enough although two enters came before it, so the hints are not counted in
    // pairs.
    EXPECT_EQ (hints.getNumHints(), 0);
}

TEST_F (ReferencePanelTest, SourceButtonsShowTheSourceInEffectAndReportClicks)
{
    struct Case
    {
        ReferenceSource shown;
        bool sidechain;
        bool scOn, fileOn, scEnabled;
    };
    // With the sidechain shown but not available, neither button is lit, because FILE must not
    // look chosen in its place. FILE stays enabled in every row, as a file can be picked at any
    // time.
    const Case cases[] = {
        { ReferenceSource::Sidechain, true, true, false, true },
        { ReferenceSource::Sidechain, false, false, false, false },
        { ReferenceSource::File, true, false, true, true },
        { ReferenceSource::File, false, false, true, false },
    };
    for (const auto& c : cases)
    {
        panel->setSourceState (c.shown, c.sidechain);
        EXPECT_EQ (panel->getSidechainButton().getToggleState(), c.scOn);
        EXPECT_EQ (panel->getFileButton().getToggleState(), c.fileOn);
        EXPECT_EQ (panel->getSidechainButton().isEnabled(), c.scEnabled);
        EXPECT_TRUE (panel->getFileButton().isEnabled());
    }

    std::vector<ReferenceSource> picked;
    panel->onSourceChanged = [&] (ReferenceSource s)
    {
        picked.push_back (s);
        // The source is reported first, so the owner knows the choice even if the dialog is then
        // cancelled.
        EXPECT_EQ (dialogs, 0); // reported before the dialog opens
    };
    panel->setSourceState (ReferenceSource::Sidechain, false);
    click (panel->getFileButton(), { 10.0f, 14.0f });
    EXPECT_EQ (picked, std::vector<ReferenceSource> { ReferenceSource::File });
    EXPECT_EQ (dialogs, 1);
    EXPECT_FALSE (panel->getFileButton().getToggleState()); // only the owner switches it

    // With a file, even a missing one, FILE only reports.
    panel->loadUserFile (folder["gone.wav"].getFullPathName());
    // The callback is replaced because the earlier one expects no dialog so far, and one has been
    // counted by now.
    panel->onSourceChanged = [&] (ReferenceSource s) { picked.push_back (s); };
    click (panel->getFileButton(), { 10.0f, 14.0f });
    EXPECT_EQ (dialogs, 1);
    // The sidechain has to be available before the click, since a disabled button would not report
    // it.
    panel->setSourceState (ReferenceSource::File, true);
    click (panel->getSidechainButton(), { 10.0f, 14.0f });
    EXPECT_EQ (picked.back(), ReferenceSource::Sidechain);
    EXPECT_EQ (picked.size(), 3u);
}

TEST_F (ReferencePanelTest, ForcedToggleStateReachesDisabledButtonsAndLeavesThemAsTheyWere)
{
    juce::Component parent;
    ToggleButton inside ("X", juce::Colours::white, 14.0f);
    parent.addAndMakeVisible (inside);
    // Disabling the parent makes the child report itself as disabled while its own flag stays on.
    // Switching the parent on again shows whether forceToggleState left that flag alone.
    parent.setEnabled (false);
    forceToggleState (inside, true);
    EXPECT_TRUE (inside.getToggleState());
    parent.setEnabled (true);
    EXPECT_TRUE (inside.isEnabled());

    ToggleButton alone ("Y", juce::Colours::white, 14.0f);
    // Here the button's own flag is off, the other way of being disabled. It has to end up
    // toggled, still disabled and without a click, or setting the state from code would look like
    // a user's choice.
    alone.setEnabled (false);
    int clicks = 0;
    alone.onClick = [&clicks] { ++clicks; };
    forceToggleState (alone, true);
    EXPECT_TRUE (alone.getToggleState());
    EXPECT_FALSE (alone.isEnabled());
    EXPECT_EQ (clicks, 0);
}

TEST_F (ReferencePanelTest, AThemeChangeReachesThePills)
{
    setTheme (ThemePalette::kDark);
    // The buttons hold their own copies of the palette colours, so a theme change reaches them
    // through this notification.
    panel->sendLookAndFeelChange();
    EXPECT_EQ (panel->getFilePill().textColour, ThemePalette::accent);
    EXPECT_EQ (panel->getMatchButton().textColour, ThemePalette::accent);
    EXPECT_EQ (panel->getPlayButton().textColour, ThemePalette::primary);
    setTheme (ThemePalette::kBalanced);
    // No notification follows the second theme, so the pill still has the dark accent while the
    // palette has moved on. This also shows that the two accents differ and that the checks above
    // were not true by chance.
    EXPECT_NE (panel->getFilePill().textColour, ThemePalette::accent);
}

TEST_F (ReferencePanelTest, RendersTheLoadedStripIntoAPicture)
{
    // Four beats a second fading in and out over the file.
    const auto file = folder["Mastered Reference.wav"];
    // The envelope is a product of two curves. Each beat falls from 1 to exp(-2), about 0.14,
    // within its quarter second, and the sine rises from 0 at the start to 1 at 6 s and back to 0
    // at 12 s.
    ASSERT_TRUE (writeSineWav (file, 12.0, 8000.0, 0.9f, 2,
                               [] (double t)
                               {
                                   const auto beat = std::exp (-8.0 * std::fmod (t, 0.25));
                                   return (float) (beat * std::sin (juce::MathConstants<double>::pi * t / 12.0));
                               }));
    panel->loadUserFile (file.getFullPathName());
    ASSERT_TRUE (waitForBuffer());
    panel->setLoopRegion (2.0, 8.0);
    panel->setTrimDb (-2.5f);
    panel->setPlaying (true);
    // Set by hand after playback is on, with no tick afterwards that could move it, so the picture
    // has the play head at a known place.
    panel->getWaveform().setPlayheadSeconds (5.0);

    constexpr float kScale = 2.0f;
    juce::Image image (juce::Image::ARGB, (int) (kPanelWidth * kScale), (int) (kPanelHeight * kScale), true);
    {
        juce::Graphics g (image);
        g.addTransform (juce::AffineTransform::scale (kScale));
        panel->paintEntireComponent (g, false);
    }

    // The waveform's loop edge and play head where the layout puts them.
    const auto& waveform = panel->getWaveform();
    const auto atWaveform = [&] (double seconds, int y)
    {
        // secondsToX counts from the waveform's left edge, so its position in the panel is added
        // before scaling. At double scale a panel pixel is two image pixels wide, and the + 1
        // picks the second of them, inside the line.
        const auto x = (float) waveform.getX() + (float) waveform.secondsToX (seconds);
        return image.getPixelAt ((int) (x * kScale) + 1, (int) ((float) (waveform.getY() + y) * kScale));
    };
    EXPECT_TRUE (coloursNear (atWaveform (2.0, 3), ThemePalette::referenceMid, 40));
    EXPECT_TRUE (coloursNear (atWaveform (5.0, 3), ThemePalette::primary, 40));
    EXPECT_TRUE (coloursNear (image.getPixelAt (4, 4), ThemePalette::background));

    writePngFile (image, snapshotOutputFolder ("gallery").getChildFile ("reference-strip.png"));
}

//==============================================================================
namespace
{
// Uses a real processor instead of the bare player, so silence is judged by the audio that comes
// out.
class ReferenceStripLifetimeTest : public ProcessorFixture
{
};

float peakOf (const juce::AudioBuffer<float>& block)
{
    // Takes the larger of the first two channels, so a block must have at least two.
    const int n = block.getNumSamples();
    return std::max (block.getMagnitude (0, 0, n), block.getMagnitude (1, 0, n));
}
} // namespace

TEST_F (ReferenceStripLifetimeTest, DestroyingTheStripSilencesTheReference)
{
    TemporaryFolder folder;
    const auto file = folder["ref.wav"];
    ASSERT_TRUE (writeSineWav (file, 2.0, kSampleRate));
    prepare (false);

    // The processor serves as the loudness source as well as the owner of the player, which
    // therefore lives on after the strip.
    auto panel = std::make_unique<ReferencePanel> (processor->referencePlayer, *processor);
    panel->getSampleRate = [this] { return processor->getSampleRate(); };
    panel->loadUserFile (file.getFullPathName());
    ASSERT_TRUE (tickUntil (*panel, [&] { return processor->referencePlayer.hasBuffer(); }));
    panel->setPlaying (true);
    processor->referenceListening.store (true);

    float heard = 0.0f;
    for (int i = 0; i < 20; ++i)
    {
        // The input is silent, so anything heard at the output is the reference. The peak is kept
        // over 20 blocks because single blocks may be quiet.
        auto block = makeBlock (kBlockSize, 0.0f);
        process (block);
        heard = std::max (heard, peakOf (block));
    }
    EXPECT_GT (heard, 0.1f);

    // referenceListening stays on, so the silence that follows must come from the player having
    // been stopped and emptied and not from a switch of the monitoring.
    panel.reset();
    EXPECT_FALSE (processor->referencePlayer.isPlaying());
    EXPECT_FALSE (processor->referencePlayer.hasBuffer());
    for (int i = 0; i < 20; ++i)
    {
        auto block = makeBlock (kBlockSize, 0.0f);
        process (block);
        // Compared with exactly zero from the first block on, so even the tail of a fade would
        // fail.
        EXPECT_EQ (peakOf (block), 0.0f) << "block " << i;
    }
}

} // namespace orvanta::test
