/*
 * Checks how a controller spreads a saved display state over a footer, three views, a hint bar and
 * a reference strip, and how it reads the same state back. A tree goes in through apply(), the
 * controller sets the widgets, and their callbacks carry some values on to the waterfall and the
 * processor. capture() then builds a new tree from what the widgets hold, and probe() adds what
 * such a tree cannot show. The view mode travels outside the controller: apply() stores it in the
 * fixture and capture() hands it back, so a test that resets it must restore it before probing.
 * Most cases start from makeFullTree(), whose values differ from the defaults, so a setting that
 * is lost or reset shows up.
 */
#include "editor/UIController.h"

#include "engine/OrvantaAudioProcessor.h"
#include "services/DisplayState.h"
#include "services/DisplayStateIds.h"
#include "views/ReferenceTestSupport.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <utility>
#include <vector>

namespace orvanta::test
{

namespace
{
namespace Ids = DisplayStateIds;

using Properties = std::vector<std::pair<juce::Identifier, juce::var>>;

// Builds a partial state holding just the listed properties, in the order given. What is not
// listed is absent rather than default, which lets the tests tell "leave as it is" from "set
// back".
juce::ValueTree makeTree (const Properties& properties)
{
    juce::ValueTree tree (Ids::display);
    for (const auto& [id, value] : properties)
        tree.setProperty (id, value, nullptr);
    return tree;
}

// juce::var compares across types by converting, so the int 2 equals the text "2". Comparing these
// names beside the values catches a capture that writes the right value in the wrong type. An
// int64 counts as "other", not as "int".
const char* typeName (const juce::var& v)
{
    if (v.isBool())
        return "bool";
    if (v.isInt())
        return "int";
    if (v.isDouble())
        return "double";
    if (v.isString())
        return "string";
    return "other";
}

/** The editor's real widgets and views around one controller, wired the way
    the editor wires them: the footer's channel-mode and ghost reports reach
    the waterfall, the reference source lives in the processor. */
class UIControllerTest : public ::testing::Test
{
protected:
    UIControllerTest()
    {
        // These callbacks are the sole link in the fixture from the footer to the waterfall's
        // channel mode and split view, and to reportedPanelShown. Without them the probes
        // "waterfall.mode", "waterfall.split" and "reportedPanelShown" would stay at their
        // starting values.
        footer.onChannelModeChanged = [this] (int mode) { waterfall.setChannelMode (mode); };
        footer.onGhostVisibleChanged = [this] (bool visible) { waterfall.setSplitView (visible); };
        footer.onReferencePanelToggled = [this] (bool shown) { reportedPanelShown = shown; };
        // A fixed rate, so the strip needs no prepared audio device.
        referencePanel.getSampleRate = [] { return 48000.0; };

        // Two real audio files let a case switch from one to the other, and notes.txt is a file
        // that exists but cannot be read as audio. EXPECT is used because the ASSERT macros return
        // from the function, which a constructor does not allow.
        EXPECT_TRUE (writeSineWav (files["reference.wav"], kReferenceSeconds));
        EXPECT_TRUE (writeSineWav (files["other.wav"], kReferenceSeconds));
        files["notes.txt"].replaceWithText ("not audio");
    }

    // Applies a state as a restore does. The view mode arrives through the callback, so
    // lastViewMode changes only if the controller calls it; tests set it to -1 first to see
    // whether that happened.
    void apply (const juce::ValueTree& tree)
    {
        controller.applyState (tree, [this] (ViewMode mode) { lastViewMode = static_cast<int> (mode); });
    }

    // The controller is told the current view mode instead of looking it up, so the captured
    // viewMode is whatever the last callback, or the test itself, left in lastViewMode.
    juce::ValueTree capture() const { return controller.captureState (lastViewMode); }

    /** Every property set away from its default (and from what the widgets
        start with), as a capture writes it: the table's order and types, the
        decay a widened float. */
    juce::ValueTree makeFullTree() const
    {
        // Starting from the default tree fixes the order of the properties: setting one that
        // already exists changes its value and keeps its position. The round-trip test compares
        // positions and relies on this.
        auto tree = DisplayState::createDefault();
        const Properties values {
            { Ids::channelMode, 2 },
            { Ids::viewMode, 2 },
            { Ids::vScale, 3 },
            { Ids::timeDivision, 6 },
            { Ids::timeOffset, 1.5 },
            { Ids::spectralColoring, true },
            { Ids::primaryVisible, false },
            { Ids::secondaryVisible, false },
            { Ids::ghostVisible, false },
            { Ids::infinitePeak, true },
            { Ids::wtfFftIndex, 0 },
            { Ids::wtfScrollSpeed, 0 },
            { Ids::wtfReassign, false },
            { Ids::wtfColorScheme, 3 },
            { Ids::fftOrder, 11 },
            { Ids::overlapFactor, 16 },
            { Ids::curveDecay, (double) 0.99f },
            { Ids::slope, 4.5 },
            { Ids::smoothing, 2 },
            { Ids::refPanelVisible, true },
            { Ids::refFilePath, files["reference.wav"].getFullPathName() },
            { Ids::refLoopStart, 10.0 },
            { Ids::refLoopEnd, 40.0 },
            { Ids::refMatchLoudness, false },
            { Ids::refTrimDb, -6.5 },
            { Ids::refPlaying, true },
            { Ids::refSource, 1 },
        };
        for (const auto& [id, value] : values)
        {
            // An id missing from the defaults would be appended at the end by setProperty, and the
            // tree would no longer have the table's order.
            EXPECT_TRUE (tree.hasProperty (id)) << id.toString();
            tree.setProperty (id, value, nullptr);
        }
        return tree;
    }

    /** What the tree's properties reach: the captured tree and, beside it,
        what only the views, the processor, the hint bar and the callbacks show. */
    std::map<juce::String, juce::var> probe()
    {
        // Captured properties are keyed by their plain names, such as "fftOrder", and most of the
        // others carry a prefix, such as "hint.fft". The two groups must not share a name, or the
        // later entry would overwrite the captured one.
        std::map<juce::String, juce::var> p;
        const auto captured = capture();
        for (int i = 0; i < captured.getNumProperties(); ++i)
            p[captured.getPropertyName (i).toString()] = captured[captured.getPropertyName (i)];

        p["onViewMode"] = lastViewMode;
        p["reportedPanelShown"] = reportedPanelShown;
        p["processor.mode"] = processor.getDSP().getChannelMode();
        p["processor.primary"] = processor.isPrimaryVisible();
        p["processor.secondary"] = processor.isSecondaryVisible();
        p["footer.midText"] = footer.midButton.getButtonText();
        p["footer.sideShown"] = footer.sideButton.isVisible();
        p["spectrum.mode"] = spectrum.getChannelMode();
        p["spectrum.primary"] = spectrum.isPrimaryVisible();
        p["spectrum.secondary"] = spectrum.isSecondaryVisible();
        p["spectrum.ghost"] = spectrum.isGhostVisible();
        p["scope.mode"] = scope.getChannelMode();
        p["scope.scale"] = scope.getVerticalScale();
        p["scope.division"] = scope.getTimeDivision();
        p["waterfall.mode"] = waterfall.getChannelMode();
        p["waterfall.order"] = waterfall.getFftOrder();
        p["waterfall.rows"] = waterfall.getRowsPerSecond();
        p["waterfall.map"] = waterfall.getColourMap();
        p["waterfall.sharp"] = waterfall.getReassign();
        p["waterfall.split"] = waterfall.isSplitView();
        p["hint.fft"] = hintBar.fftPill.getSelectedIndex();
        p["hint.overlap"] = hintBar.overlapPill.getSelectedIndex();
        p["hint.decay"] = hintBar.decayPill.getSelectedIndex();
        p["hint.slope"] = hintBar.slopePill.getSelectedIndex();
        p["hint.smoothing"] = hintBar.smoothingPill.getSelectedIndex();
        p["ref.loadedFromState"] = referencePanel.loadedFromState;
        return p;
    }

    // Long enough for the full tree's loop of 10 to 40 seconds to fit inside the file, so that the
    // loop can survive the file's analysis unchanged.
    static constexpr double kReferenceSeconds = 45.0;

    // Members are built from top to bottom and destroyed in reverse. The folder comes first so
    // that it outlives whatever may still read its files, and the processor and views come before
    // the footer, strip and controller that refer to them.
    TemporaryFolder files;
    OrvantaAudioProcessor processor;
    SpectrumAnalyzer spectrum;
    OscilloscopeView scope;
    WaterfallView waterfall;
    FooterBar footer { processor, processor.getParameters(), &spectrum, &scope };
    HintBar hintBar;
    ReferencePanel referencePanel { processor.referencePlayer, processor };
    // The last two arguments are how the controller reads and sets the reference source. The value
    // itself stays in the processor's atomic, so the tests can check it there directly.
    UIController controller { footer,
                              spectrum,
                              scope,
                              waterfall,
                              hintBar,
                              referencePanel,
                              [this] { return processor.referenceSource.load(); },
                              [this] (ReferenceSource s) { processor.referenceSource.exchange (s); } };

    // -1 is no view mode used here and stands for "the callback has not run".
    int lastViewMode = -1;
    bool reportedPanelShown = false;
};
} // namespace

// Applies the full state twice, once with typed values and once as text from XML, and expects both
// to be captured as the identical typed tree. Order, type and value are all compared, so text such
// as "11" must come back as the int 11.
TEST_F (UIControllerTest, FullTreeRoundTripsExactlyInTheTablesOrderAndTypes)
{
    const auto full = makeFullTree();

    // The same tree as a preset file holds it: every value text.
    const auto fromXml = juce::ValueTree::fromXml (*full.createXml());
    // Makes sure the second pass really feeds text to the controller; with typed values it would
    // merely repeat the first pass.
    ASSERT_TRUE (fromXml.getProperty (Ids::fftOrder).isString());

    for (const auto& [label, tree] : { std::pair { "typed", full }, std::pair { "from XML", fromXml } })
    {
        SCOPED_TRACE (label);
        // Without this reset the second pass would find the 2 left by the first and pass even if
        // the callback were never called.
        lastViewMode = -1;
        apply (tree);
        ASSERT_EQ (lastViewMode, 2);

        // At once, and again after the file's analysis arrived: the restored
        // loop fits the file and stays.
        for (const bool loaded : { false, true })
        {
            // The analysis arrives later, while the strip is ticked. Waiting for it here shows
            // that the arriving file does not replace the restored loop, trim or play state.
            if (loaded)
                ASSERT_TRUE (tickUntil (referencePanel, [this] { return referencePanel.isReferenceLoaded(); }));

            const auto captured = capture();
            ASSERT_EQ (captured.getType(), Ids::display);
            ASSERT_EQ (captured.getNumProperties(), full.getNumProperties());
            for (int i = 0; i < full.getNumProperties(); ++i)
            {
                const auto id = full.getPropertyName (i);
                ASSERT_EQ (captured.getPropertyName (i), id) << "position " << i;
                const auto& expected = full[id];
                const auto& actual = captured[id];
                // Checked apart from the value because the comparison below would accept a number
                // held as text.
                EXPECT_STREQ (typeName (actual), typeName (expected)) << id.toString();
                EXPECT_TRUE (actual == expected)
                    << id.toString() << ": " << actual.toString() << " instead of " << expected.toString();
            }
        }
    }

    // What the tree reached beyond the widgets the capture reads.
    const auto p = probe();
    EXPECT_EQ ((int) p.at ("processor.mode"), 2);
    EXPECT_FALSE ((bool) p.at ("processor.primary"));
    EXPECT_EQ ((int) p.at ("waterfall.mode"), 2);
    // This 11 comes from wtfFftIndex 0, not from the fftOrder of 11 set in the same tree. The
    // waterfall has its own FFT setting: in the cases further down index 2 gives order 13, and
    // changing fftOrder leaves the waterfall alone.
    EXPECT_EQ ((int) p.at ("waterfall.order"), 11);
    // Scroll speed is stored as an index: 0 means 30 rows per second, and 3 means 240.
    EXPECT_EQ ((int) p.at ("waterfall.rows"), 30);
    EXPECT_EQ ((int) p.at ("waterfall.map"), 3);
    EXPECT_FALSE ((bool) p.at ("waterfall.sharp"));
    EXPECT_FALSE ((bool) p.at ("waterfall.split"));
    // The stored scale is an index as well: 3 selects a factor of 2.0, while 0 selects 0.5 and 4
    // selects 5.0.
    EXPECT_FLOAT_EQ ((float) p.at ("scope.scale"), 2.0f);
    EXPECT_EQ ((int) p.at ("scope.division"), 6);
    // The pill's index counts from order 8, so order 11 is item 3, just as order 12 is item 4 and
    // order 16 is item 8.
    EXPECT_EQ ((int) p.at ("hint.fft"), 3);
    EXPECT_EQ ((int) p.at ("hint.overlap"), 3);
    EXPECT_EQ ((int) p.at ("hint.decay"), 3);
    EXPECT_EQ ((int) p.at ("hint.slope"), 3);
    EXPECT_EQ ((int) p.at ("hint.smoothing"), 2);
    EXPECT_TRUE ((bool) p.at ("reportedPanelShown"));
    EXPECT_TRUE ((bool) p.at ("ref.loadedFromState"));
    EXPECT_TRUE (processor.referencePlayer.isPlaying());
}

// Lays a small tree over the full state and compares all probes, so side effects show up as well
// as the intended change. For example, fftOrder 20 must be captured as 16 with hint item 8 (16 -
// 8), while everything else stays. Numbers out of range are mostly limited, unknown view modes and
// sources become 0, and text that cannot be read as the expected type leaves the old value in
// place.
TEST_F (UIControllerTest, EachValueIsNormalisedAsARestoredStateAndNothingElseChanges)
{
    const auto other = files["other.wav"].getFullPathName();

    // One input and its full effect. An empty list of changes is a claim too: the input is ignored
    // and the earlier value survives, as with a relative path, which leaves the previous file in
    // place.
    struct Case
    {
        const char* what;
        Properties tree;
        /** Every probe that changes; all others must keep their values. */
        std::vector<std::pair<const char*, juce::var>> changes;
    };

    // Each case starts from the full tree: channel mode 2, view 2, scale 3,
    // division 6, offset 1.5, FFT index 0, speed 0, map 3, order 11, overlap
    // 16, decay 0.99, tilt 4.5, smoothing 2, loop 10..40, trim -6.5, the file
    // as the source.
    const std::vector<Case> cases {
        { "channel mode above the range",
          { { Ids::channelMode, 7 } },
          { { "channelMode", 3 },
            { "processor.mode", 3 },
            { "spectrum.mode", 3 },
            { "scope.mode", 3 },
            { "waterfall.mode", 3 },
            { "footer.midText", "L+R  " },
            { "footer.sideShown", false } } },
        { "channel mode as text",
          { { Ids::channelMode, "1" } },
          { { "channelMode", 1 },
            { "processor.mode", 1 },
            { "spectrum.mode", 1 },
            { "scope.mode", 1 },
            { "waterfall.mode", 1 },
            { "footer.midText", "LEFT " } } },
        { "channel mode that is no number", { { Ids::channelMode, "L/R" } }, {} },
        { "unknown view mode", { { Ids::viewMode, 5 } }, { { "onViewMode", 0 }, { "viewMode", 0 } } },
        { "view mode as text", { { Ids::viewMode, "1" } }, { { "onViewMode", 1 }, { "viewMode", 1 } } },
        { "scale above the range", { { Ids::vScale, 9 } }, { { "vScale", 4 }, { "scope.scale", 5.0f } } },
        { "scale below the range", { { Ids::vScale, -1 } }, { { "vScale", 0 }, { "scope.scale", 0.5f } } },
        { "division above the range",
          { { Ids::timeDivision, 12 } },
          { { "timeDivision", 7 }, { "scope.division", 7 } } },
        { "offset wrapped by the scope", { { Ids::timeOffset, 40.0 } }, { { "timeOffset", 8.0 } } },
        { "offset as text", { { Ids::timeOffset, "2.25" } }, { { "timeOffset", 2.25 } } },
        { "offset that is no number", { { Ids::timeOffset, "inf" } }, {} },
        { "bool as text", { { Ids::spectralColoring, "FALSE" } }, { { "spectralColoring", false } } },
        { "bool that is no bool", { { Ids::spectralColoring, "maybe" } }, {} },
        { "bool as a number", { { Ids::infinitePeak, 0 } }, { { "infinitePeak", false } } },
        { "MID on",
          { { Ids::primaryVisible, true } },
          { { "primaryVisible", true },
            { "processor.primary", true },
            { "spectrum.primary", true } } },
        { "SIDE on",
          { { Ids::secondaryVisible, true } },
          { { "secondaryVisible", true },
            { "processor.secondary", true },
            { "spectrum.secondary", true } } },
        { "GHOST on with a source",
          { { Ids::ghostVisible, true } },
          { { "ghostVisible", true }, { "spectrum.ghost", true }, { "waterfall.split", true } } },
        { "waterfall FFT index above the range",
          { { Ids::wtfFftIndex, 5 } },
          { { "wtfFftIndex", 2 }, { "waterfall.order", 13 } } },
        { "scroll speed above the range",
          { { Ids::wtfScrollSpeed, 7 } },
          { { "wtfScrollSpeed", 3 }, { "waterfall.rows", 240 } } },
        { "colour map below the range",
          { { Ids::wtfColorScheme, -2 } },
          { { "wtfColorScheme", 0 }, { "waterfall.map", 0 } } },
        { "SHARP on", { { Ids::wtfReassign, true } }, { { "wtfReassign", true }, { "waterfall.sharp", true } } },
        { "FFT order above the range", { { Ids::fftOrder, 20 } }, { { "fftOrder", 16 }, { "hint.fft", 8 } } },
        { "FFT order below the range", { { Ids::fftOrder, 4 } }, { { "fftOrder", 8 }, { "hint.fft", 0 } } },
        { "FFT order as text", { { Ids::fftOrder, "12" } }, { { "fftOrder", 12 }, { "hint.fft", 4 } } },
        { "overlap outside the list",
          { { Ids::overlapFactor, 3 } },
          { { "overlapFactor", 4 }, { "hint.overlap", 1 } } },
        { "overlap 64", { { Ids::overlapFactor, 64 } }, { { "overlapFactor", 64 }, { "hint.overlap", 5 } } },
        { "decay near no item",
          { { Ids::curveDecay, 0.9 } },
          { { "curveDecay", (double) 0.9f }, { "hint.decay", 2 } } },
        { "decay near Fast",
          { { Ids::curveDecay, 0.8505 } },
          { { "curveDecay", (double) 0.8505f }, { "hint.decay", 1 } } },
        { "decay above 1", { { Ids::curveDecay, 5.0 } }, { { "curveDecay", 1.0 }, { "hint.decay", 2 } } },
        { "tilt near no item", { { Ids::slope, 2.0 } }, { { "slope", 2.0 }, { "hint.slope", 0 } } },
        { "tilt beyond the analyser's range",
          { { Ids::slope, 20.0 } },
          { { "slope", 9.0 }, { "hint.slope", 0 } } },
        { "smoothing above the range",
          { { Ids::smoothing, 9 } },
          { { "smoothing", 3 }, { "hint.smoothing", 3 } } },
        { "loop before the start",
          { { Ids::refLoopStart, -5.0 }, { Ids::refLoopEnd, 0.5 } },
          { { "refLoopStart", 0.0 }, { "refLoopEnd", 1.0 } } },
        { "loop longer than a minute",
          { { Ids::refLoopStart, 10.0 }, { Ids::refLoopEnd, 200.0 } },
          { { "refLoopEnd", 70.0 } } },
        { "loop start without an end", { { Ids::refLoopStart, 5.0 } }, {} },
        { "trim above the range", { { Ids::refTrimDb, 30.0 } }, { { "refTrimDb", 12.0 } } },
        { "trim that is no number", { { Ids::refTrimDb, "abc" } }, {} },
        { "MATCH on", { { Ids::refMatchLoudness, true } }, { { "refMatchLoudness", true } } },
        { "PLAY off", { { Ids::refPlaying, false } }, { { "refPlaying", false } } },
        { "unknown source", { { Ids::refSource, 7 } }, { { "refSource", 0 } } },
        { "empty path without a source",
          { { Ids::refFilePath, "" } },
          { { "refFilePath", "" }, { "refSource", 0 }, { "refPlaying", false }, { "ref.loadedFromState", false } } },
        { "another file with the sidechain",
          { { Ids::refFilePath, other }, { Ids::refSource, 0 } },
          { { "refFilePath", other }, { "refSource", 0 } } },
        { "a file that has gone",
          { { Ids::refFilePath, files["gone.wav"].getFullPathName() } },
          { { "refFilePath", files["gone.wav"].getFullPathName() } } },
        { "a relative path", { { Ids::refFilePath, "relative/song.wav" } }, {} },
        { "a file that is no audio", { { Ids::refFilePath, files["notes.txt"].getFullPathName() } }, {} },
        { "strip hidden",
          { { Ids::refPanelVisible, false } },
          { { "refPanelVisible", false }, { "reportedPanelShown", false } } },
        { "a property the table does not know", { { "futureSetting", 3 } }, {} },
        { "no properties at all", {}, {} },
    };

    // The loop case with an end of 200 expects 70, which is the start of 10 plus 60 seconds,
    // although the file lasts 45. The test does not wait for the file's analysis, so it sees the
    // values as the restore itself leaves them.
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // All cases share one fixture, so the full state is applied again to undo what the
        // previous case changed. The expectation is probed afresh for the same reason.
        apply (makeFullTree());
        auto expected = probe();
        for (const auto& [name, value] : c.changes)
        {
            // A misspelt name would otherwise be added to the map by the assignment below and
            // never compared, because the final loop walks the names of the new probe.
            ASSERT_EQ (expected.count (name), 1u) << name;
            expected[name] = value;
        }

        apply (makeTree (c.tree));

        for (const auto& [name, value] : probe())
        {
            const auto& want = expected.at (name);
            // Doubles get a small tolerance, but one tight enough to tell 0.9 from the widened
            // float: (double) 0.9f differs from 0.9 by about 2.4e-8, well over 1e-9. That is why
            // the expected decays are written as cast floats. Other values are compared with
            // conversion; their exact types are the round-trip test's concern.
            const bool same = (want.isDouble() || value.isDouble())
                                  ? std::abs ((double) want - (double) value) < 1.0e-9
                                  : want == value;
            EXPECT_TRUE (same) << name << " is " << value.toString() << ", expected " << want.toString();
        }
    }
}

// An invalid tree differs from a valid one without properties: here even the view mode callback
// must stay silent.
TEST_F (UIControllerTest, AnInvalidTreeChangesNothingAndCallsNothing)
{
    apply (makeFullTree());
    const auto before = probe();
    // Marks the callback as not called, so that a call with the mode already in use would be
    // noticed too.
    lastViewMode = -1;

    apply (juce::ValueTree());
    EXPECT_EQ (lastViewMode, -1);
    // Puts the real mode back before probing, since probe() reports it directly and also passes it
    // to the capture. With -1 left in place the maps would differ for a reason of the test's own
    // making.
    lastViewMode = (int) before.at ("onViewMode");
    EXPECT_TRUE (probe() == before);
}

// A state that has a path but no refSource must still end up playing from the file. The opposite
// case is in the table above: an empty path without a source falls back to source 0.
TEST_F (UIControllerTest, APathWithoutASourceChoosesTheFileAsARestoreNotAsTheUsersLoad)
{
    // The starting point matters: if the file were already the source, the check below would prove
    // nothing.
    ASSERT_EQ (processor.referenceSource.load(), ReferenceSource::Sidechain);

    apply (makeTree ({ { Ids::refFilePath, files["reference.wav"].getFullPathName() } }));

    EXPECT_EQ (processor.referenceSource.load(), ReferenceSource::File);
    EXPECT_EQ (referencePanel.getFilePath(), files["reference.wav"].getFullPathName());
    EXPECT_TRUE (referencePanel.loadedFromState);
    // Nothing else of the strip was in the tree.
    EXPECT_DOUBLE_EQ (referencePanel.getLoopStart(), 0.0);
    // 0 to 20 is the strip's own starting loop. The restore must not invent a loop or change MATCH
    // when the tree mentions neither.
    EXPECT_DOUBLE_EQ (referencePanel.getLoopEnd(), 20.0);
    EXPECT_TRUE (referencePanel.isMatchEnabled());
}

// The pill holds the user's choice, while the trace and the split view also depend on a reference
// being there. The capture must store the choice, otherwise saving without a source would lose it.
TEST_F (UIControllerTest, GhostPillRestoredWithoutASourceKeepsTheTraceHidden)
{
    footer.setReferenceAvailable (false);
    // Switching off first makes the next call a real change, whatever state the pill starts in.
    apply (makeTree ({ { Ids::ghostVisible, false } }));
    apply (makeTree ({ { Ids::ghostVisible, true } }));

    EXPECT_TRUE (footer.ghostButton.getToggleState());
    EXPECT_FALSE (spectrum.isGhostVisible());
    EXPECT_FALSE (waterfall.isSplitView());
    EXPECT_TRUE ((bool) capture()[Ids::ghostVisible]);
}

// A restored choice changes a pill's text without a click, so the layout has to follow it. A pill
// left at its old width would cut off a longer label or leave a gap beside a shorter one.
TEST_F (UIControllerTest, RestoredFooterChoicesGetTheWidthOfTheirLabels)
{
    // The footer needs a real size to lay out its pills.
    footer.setSize (1100, 52);
    // Computes the width from the pill's present label, so it must be called after the state was
    // applied.
    const auto fits = [] (const DropdownPill& pill, float iconSize) {
        return pill.getWidth() == FooterBar::dropdownWidth (pill, iconSize, FooterBar::kItemHeight);
    };

    // Each pair of choices has labels of different widths ("1x", "0.75x").
    footer.setViewMode (static_cast<int> (ViewMode::Oscilloscope));
    // Two different choices in a row ensure that at least one of them changes the label, whichever
    // was selected before.
    for (const int scale : { 2, 1 })
    {
        apply (makeTree ({ { Ids::vScale, scale } }));
        EXPECT_TRUE (fits (footer.scopeScalePill, 0.0f)) << footer.scopeScalePill.getSelectedText();
    }

    footer.setViewMode (static_cast<int> (ViewMode::Waterfall));
    for (const int speed : { 0, 2 })
    {
        apply (makeTree ({ { Ids::wtfScrollSpeed, speed } }));
        EXPECT_TRUE (fits (footer.scrollSpeedPill, 0.0f)) << footer.scrollSpeedPill.getSelectedText();
    }
}

// The channel pill is hidden in the waterfall view, but its value still belongs to the state. A
// capture that skipped hidden widgets would lose the channel mode whenever the state was saved
// from that view.
TEST_F (UIControllerTest, CaptureInTheWaterfallKeepsTheHiddenChannelMode)
{
    apply (makeTree ({ { Ids::channelMode, 1 } }));
    footer.setViewMode (static_cast<int> (ViewMode::Waterfall));
    ASSERT_FALSE (footer.channelModePill.isVisible());

    // Calls the controller directly because changing the footer's view does not touch
    // lastViewMode; capture() would pass on a mode that does not match the footer.
    const auto tree = controller.captureState (static_cast<int> (ViewMode::Waterfall));
    EXPECT_EQ ((int) tree[Ids::viewMode], 2);
    EXPECT_EQ ((int) tree[Ids::channelMode], 1);
}

} // namespace orvanta::test
