/*
 * Drives a FooterBar on a real processor's parameters and checks what it sends out, how it lays
 * out its pills and what it paints. Two recording views, a recording channel state and the bar's
 * callbacks write into one shared log, so tests compare the order of calls as well as their
 * arguments. The fixture builds the bar, wires the callbacks and then empties the log, leaving
 * there what a test causes itself. Menu choices go through choose and clicks through clickAt.
 * Parameter changes from another thread reach the marks once the message loop runs or
 * applyPendingOutputMarks is called.
 */
#include "editor/FooterBar.h"

#include "engine/OrvantaAudioProcessor.h"
#include "engine/ParameterIDs.h"
#include "support/AllocationCounter.h"
#include "support/UiTestHelpers.h"
#include "ui/OrvantaLookAndFeel.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

namespace orvanta::test
{

namespace
{
using Log = std::vector<juce::String>;

// Gives the same "1" and "0" that the int cast in wireCallbacks gives for a bool, so log entries
// from views and from callbacks read alike.
juce::String flag (bool b) { return b ? "1" : "0"; }

/** A view that writes every call into the shared log, prefixed with its name. */
class RecordingView : public ISpectrumControls
{
public:
    // Keeps a reference to the log, not a copy: the log has to outlive the view, and two views
    // given the same log interleave their entries in call order.
    RecordingView (juce::String viewName, Log& sharedLog) : name (std::move (viewName)), log (sharedLog) {}

    void setPrimaryVisible (bool v) override { primary = v; add ("primary", flag (v)); }
    void setSecondaryVisible (bool v) override { secondary = v; add ("secondary", flag (v)); }
    void setGhostVisible (bool v) override { ghost = v; add ("ghost", flag (v)); }
    void setFrozen (bool v) override { frozen = v; add ("frozen", flag (v)); }
    bool isFrozen() const override { return frozen; }
    void setChannelMode (int m) override { mode = m; add ("mode", juce::String (m)); }
    // Not logged, so a call to this or to triggerBandAudition leaves no trace in the expectations
    // of any test here.
    void setGhostActive (bool) override {}
    void setInfinitePeak (bool v) override { peak = v; add ("peak", flag (v)); }
    bool isInfinitePeak() const override { return peak; }
    void triggerBandAudition (bool, float, float, bool) override {}

    // The fields hold the last value received and start with ghost off. They belong to the view,
    // so they survive when the fixture builds a new bar.
    bool primary = true, secondary = true, ghost = false, frozen = false, peak = false;
    int mode = 0;

private:
    // Forms entries such as "spectrum.ghost(0)". The tests compare these strings literally, so
    // changing the format means changing the expected logs.
    void add (const char* what, const juce::String& arg) { log.push_back (name + "." + what + "(" + arg + ")"); }

    juce::String name;
    Log& log;
};

// Stands in for the processor's side of the channel display. Its entries begin with "state.",
// which sets them apart from the same calls made to the views, and its mode field shows which
// index arrived there.
class RecordingChannelState : public IChannelDisplayState
{
public:
    explicit RecordingChannelState (Log& sharedLog) : log (sharedLog) {}

    void setChannelMode (int m) override { mode = m; log.push_back ("state.mode(" + juce::String (m) + ")"); }
    void setPrimaryVisible (bool v) override { primary = v; log.push_back ("state.primary(" + flag (v) + ")"); }
    bool isPrimaryVisible() override { return primary; }
    void setSecondaryVisible (bool v) override { secondary = v; log.push_back ("state.secondary(" + flag (v) + ")"); }
    bool isSecondaryVisible() override { return secondary; }

    int mode = 0;
    bool primary = true, secondary = true;

private:
    Log& log;
};

constexpr int kFooterWidth = 1100;
constexpr int kFooterHeight = 52;

// Rebuilds its bar on demand, so that table-driven tests can give each case a new one while the
// views, the channel state and the processor stay the same.
class FooterBarTest : public PaletteRestoringTest
{
protected:
    void SetUp() override { makeFooter(); }

    // Replaces the bar and leaves an empty log. The recorded fields of the views and the parameter
    // values are not reset, so a test with several cases must not count on their starting values
    // after the first one.
    void makeFooter()
    {
        // Destroys the old bar before the new one is built. Assigning the new pointer alone would
        // construct the second bar while the first was still attached to the same parameters and
        // views.
        footer.reset();
        log.clear();
        footer = std::make_unique<FooterBar> (channelState, processor.getParameters(), &spectrum, &scope);
        footer->setBounds (0, 0, kFooterWidth, kFooterHeight);
        footer->setVisible (true);
        wireCallbacks();
        // Drops whatever the construction, the sizing and the wiring logged, so that expected logs
        // need not list setup calls.
        log.clear();
    }

    void wireCallbacks()
    {
        auto& f = *footer;
        // Builds a recorder for one callback. The inner lambda is generic, so the same code serves
        // callbacks with a bool and with an int: true is logged as "freeze(1)", index 2 as
        // "fftSize(2)". It keeps the name as a bare pointer, which is fine for the string literals
        // passed here but not for a temporary string.
        const auto record = [this] (const char* name) {
            return [this, name] (auto value) { log.push_back (juce::String (name) + "(" + juce::String ((int) value) + ")"); };
        };
        f.onReferencePanelToggled = record ("referencePanel");
        f.onListenToggled = record ("listen");
        f.onGhostVisibleChanged = record ("ghostVisible");
        f.onViewModeChanged = record ("viewMode");
        f.onWaterfallFftSizeChanged = record ("fftSize");
        f.onWaterfallColourMapChanged = record ("colourMap");
        f.onWaterfallSpeedChanged = record ("speed");
        f.onWaterfallSharpenChanged = record ("sharpen");
        f.onFreezeChanged = record ("freeze");
        f.onChannelModeChanged = record ("channelMode");
        // The scale is logged as a float without the int cast of the recorder, because fractions
        // matter here: the tests expect "scope.scale(0.75)".
        f.scopeControls.setVerticalScale = [this] (float s) { log.push_back ("scope.scale(" + juce::String (s) + ")"); };
        f.scopeControls.setTimeDivision = [this] (int d) { log.push_back ("scope.division(" + juce::String (d) + ")"); };
        f.scopeControls.setSpectralColoring = [this] (bool on) { log.push_back ("scope.spectral(" + flag (on) + ")"); };
    }

    static void choose (DropdownPill& pill, int index)
    {
        // Hands the pill the result a popup menu would give, without opening one. Menu results are
        // one above the index because JUCE returns 0 for a dismissed menu: choosing index 3 passes
        // 4.
        DropdownPill::handleMenuResult (juce::Component::SafePointer<DropdownPill> (&pill), index + 1);
    }

    /** A click at x in the pill (negative x counts from its right edge). */
    static void clickAt (juce::Component& c, float x, juce::ModifierKeys mods = {})
    {
        // In a pill 80 px wide, x = -5 becomes 75, near the right edge, while x = 10 stays near
        // the left one. Pills with a speaker zone act differently at the two ends, so the side
        // chosen decides what is tested.
        click (c, { x < 0.0f ? (float) c.getWidth() + x : x, (float) c.getHeight() * 0.5f }, mods);
    }

    // Returns the normalised value from 0 to 1. The pointer is used unchecked, so the id has to be
    // one the processor registered.
    float parameterValue (const char* id) { return processor.getParameters().getParameter (id)->getValue(); }

    std::shared_ptr<OrvantaLnfHolder> lookAndFeel = getSharedLookAndFeel();
    OrvantaAudioProcessor processor;
    // Declared before the three recorders below because they store a reference to it.
    Log log;
    RecordingView spectrum { "spectrum", log };
    RecordingView scope { "scope", log };
    RecordingChannelState channelState { log };
    // Declared last and therefore destroyed first, while the processor, the views and the channel
    // state it was built with still exist.
    std::unique_ptr<FooterBar> footer;
};
} // namespace

// Covers the whole effect of a channel mode choice: button labels, visibility of SIDE, the
// secondary trace in both views and the mode passed on to the channel state.
TEST_F (FooterBarTest, ChannelModeSetsLabelsSideVisibilityViewsAndProcessor)
{
    // The views show the secondary trace when SIDE is both shown and switched on. Mode 1 with SIDE
    // on gives true, mode 1 with SIDE off gives false, and mode 3 gives false either way because
    // SIDE is hidden. All labels are five characters long, padded with spaces where needed.
    const struct
    {
        int mode;
        bool sideOn;
        const char* midText;
        const char* sideText;
        bool sideShown;
        bool viewsSecondary;
        int processorMode;
    } cases[] = {
        { 0, true, "MID  ", "SIDE ", true, true, 0 },
        { 1, true, "LEFT ", "RIGHT", true, true, 1 },
        { 2, true, "TRANS", "TONAL", true, true, 2 },
        { 3, true, "L+R  ", "SIDE ", false, false, 3 },
        { 1, false, "LEFT ", "RIGHT", true, false, 1 },
        { 3, false, "L+R  ", "SIDE ", false, false, 3 },
        // An index the pill never offers: the views get it, the processor 0.
        { 7, true, "MID  ", "SIDE ", true, true, 0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String ("mode ") + juce::String (c.mode) + " side " + flag (c.sideOn));
        makeFooter();
        // Read before the choice, as the reference for the check that neither a new label nor a
        // hidden SIDE moves the pills to its right.
        const auto refSlot = footer->refButton.getX();
        // Sets the state without a notification, so the click handler does not tell the views. The
        // mode change itself then has to send them the right secondary visibility.
        footer->sideButton.setToggleState (c.sideOn, juce::dontSendNotification);

        choose (footer->channelModePill, c.mode);

        EXPECT_EQ (footer->midButton.getButtonText(), c.midText);
        EXPECT_EQ (footer->sideButton.getButtonText(), c.sideText);
        EXPECT_EQ (footer->sideButton.isVisible(), c.sideShown);
        EXPECT_EQ (footer->sideButton.getToggleState(), c.sideOn) << "SIDE keeps its own state";
        EXPECT_EQ (spectrum.secondary, c.viewsSecondary);
        EXPECT_EQ (scope.secondary, c.viewsSecondary);
        EXPECT_EQ (spectrum.mode, c.mode);
        EXPECT_EQ (scope.mode, c.mode);
        EXPECT_EQ (channelState.mode, c.processorMode);
        if (c.mode <= 3)
            EXPECT_EQ (footer->refButton.getX(), refSlot) << "a hidden SIDE keeps its slot";
        // Stops the test before back() is called on an empty vector, which would be undefined
        // behaviour.
        ASSERT_FALSE (log.empty());
        // The callback comes after the views and the channel state were told, so a listener that
        // reads them sees the new mode.
        EXPECT_EQ (log.back(), "channelMode(" + juce::String (c.mode) + ")") << "reported last";
    }
}

// Mono turns the secondary trace off without touching the toggle state of SIDE, and that kept
// state is what restores the trace afterwards.
TEST_F (FooterBarTest, LeavingMonoBringsTheSecondaryTraceBackAsSideHadIt)
{
    choose (footer->channelModePill, 3);
    EXPECT_FALSE (spectrum.secondary);
    choose (footer->channelModePill, 0);
    EXPECT_TRUE (spectrum.secondary);
    EXPECT_TRUE (scope.secondary);
    EXPECT_TRUE (footer->sideButton.isVisible());
    EXPECT_EQ (footer->midButton.getButtonText(), "MID  ");
    EXPECT_EQ (footer->sideButton.getButtonText(), "SIDE ");
}

// Checks visibility and position together: a hidden widget must take no room, so each shown one
// has to follow the shown one before it.
TEST_F (FooterBarTest, EachViewShowsItsOwnPillsAndLaysOutOnlyThose)
{
    auto& f = *footer;
    struct Expect
    {
        juce::Component* widget;
        const char* name;
        bool spectrum, scope, waterfall; // visible in view 0, 1, 2 (not mono)
    };
    // The rows are in the bar's order from left to right, and the position checks below depend on
    // that. A new widget belongs in the row that matches its place, not at the end.
    const Expect table[] = {
        { &f.viewPill, "view", true, true, true },
        { &f.divider1, "divider1", true, true, true },
        { &f.channelModePill, "channel mode", true, true, false },
        { &f.midButton, "MID", true, true, false },
        { &f.sideButton, "SIDE", true, true, false },
        { &f.divider2, "divider2", true, true, false },
        { &f.refButton, "REF", true, true, true },
        { &f.ghostButton, "GHOST", true, true, true },
        { &f.divider3, "divider3", true, true, true },
        { &f.freezeButton, "FREEZE", true, true, true },
        { &f.holdButton, "HOLD", true, false, false },
        { &f.divider4, "divider4", false, true, false },
        { &f.scopeScalePill, "scale", false, true, false },
        { &f.timeDivisionPill, "time division", false, true, false },
        { &f.spectralButton, "SPECTRAL", false, true, false },
        { &f.divider5, "divider5", false, false, true },
        { &f.fftSizePill, "FFT size", false, false, true },
        { &f.scrollSpeedPill, "speed", false, false, true },
        { &f.sharpButton, "SHARP", false, false, true },
        { &f.colourMapPill, "colour map", false, false, true },
        { &f.lufsButton, "LUFS", true, true, true },
        { &f.stereoButton, "STEREO", true, true, true },
    };

    // Going 2, 1, 0 ends in the spectrum view, which shows SIDE and is where the mono part after
    // the loop begins.
    for (const int view : { 2, 1, 0 })
    {
        f.setViewMode (view);
        EXPECT_EQ (f.getViewMode(), view);
        EXPECT_EQ (f.viewPill.getSelectedIndex(), view);

        // The shown widgets, left to right, 4 px apart (dividers included).
        std::vector<juce::Component*> shown;
        for (const auto& e : table)
        {
            const bool expected = view == 0 ? e.spectrum : view == 1 ? e.scope : e.waterfall;
            EXPECT_EQ (e.widget->isVisible(), expected) << e.name << " in view " << view;
            if (expected)
                shown.push_back (e.widget);
        }
        // The first widget has no left neighbour to be measured against, so its position is
        // checked on its own and the loop starts at 1.
        EXPECT_EQ (shown.front()->getX(), 0);
        // LUFS and STEREO are the last two rows and are shown in all three views, so LUFS is
        // second from the end. The spectrum view shows 13 widgets, which puts it at index 11; the
        // scope view shows 16, which puts it at 14.
        const auto lufsIndex = shown.size() - 2;
        for (size_t i = 1; i < shown.size(); ++i)
        {
            if (i == lufsIndex)
                continue; // after the flexible spacer
            EXPECT_EQ (shown[i]->getX(), shown[i - 1]->getRight() + FooterBar::kItemGap)
                << "view " << view << " item " << i;
            EXPECT_EQ (shown[i]->getHeight(), FooterBar::kItemHeight);
            EXPECT_EQ (shown[i]->getY(), (kFooterHeight - FooterBar::kItemHeight) / 2);
        }
        // Together with the gap check between LUFS and STEREO, this pins the right-hand group to
        // the edge, whatever width the spacer takes.
        EXPECT_EQ (f.stereoButton.getRight(), kFooterWidth) << "the last pill touches the right edge";
        EXPECT_EQ (f.divider1.getWidth(), FooterBar::kDividerWidth);
        EXPECT_EQ (f.refButton.getWidth(), f.refButton.getIdealWidth());
        EXPECT_EQ (f.viewPill.getWidth(), FooterBar::dropdownWidth (f.viewPill, FooterBar::kIconSize, FooterBar::kItemHeight));
    }

    // Mono hides SIDE in the views that show it, and only SIDE.
    choose (f.channelModePill, 3);
    EXPECT_FALSE (f.sideButton.isVisible());
    EXPECT_TRUE (f.midButton.isVisible());
    f.setViewMode (2);
    EXPECT_FALSE (f.sideButton.isVisible());
    // The waterfall hid SIDE for its own reason. Coming back to the scope must not show it again
    // while mono is still chosen, so the view and the channel mode both have a say in its
    // visibility.
    f.setViewMode (1);
    EXPECT_FALSE (f.sideButton.isVisible());
    EXPECT_TRUE (f.midButton.isVisible());
}

// setViewMode called from code changes the view without reporting onViewModeChanged, unlike a
// choice in the view pill. What it does send is the current scale, when the scope becomes the
// view.
TEST_F (FooterBarTest, SwitchingToTheScopeResendsTheScaleAndTheSameModeDoesNothing)
{
    choose (footer->scopeScalePill, 3);
    // Removes the entry made by the choice itself, so the next one can only come from the view
    // change.
    log.clear();
    footer->setViewMode (1);
    // Index 3 of the scale pill stands for a scale of 2. It was chosen while the scope was not
    // shown, and the switch still delivers it.
    EXPECT_EQ (log, (Log { "scope.scale(2)" }));

    log.clear();
    // Taken before the repeated call, to show that the layout stays as it was too.
    const auto bounds = footer->spectralButton.getBounds();
    footer->setViewMode (1);
    EXPECT_TRUE (log.empty());
    EXPECT_EQ (footer->spectralButton.getBounds(), bounds);

    footer->setViewMode (0);
    EXPECT_TRUE (log.empty()) << "no callback and no scale outside the scope";
}

// The label has a fixed length of 14 characters: five for "REF" and two spaces, nine for the name.
// Longer names keep six characters and get three dots, so "1234567890" becomes "123456...", while
// a name of exactly nine is kept whole.
TEST_F (FooterBarTest, SourceLabelIsCutAbove9CharactersAndPaddedTo9)
{
    // The UTF-8 literals are split after the escapes because a hex escape takes in all hex digits
    // that follow, and the "b" of the next letters is one. The second umlaut name has seven
    // characters but eight bytes, so it shows the difference by its two padding spaces.
    const struct
    {
        juce::String name;
        juce::String label;
    } cases[] = {
        { "", "REF           " },
        { "Mix", "REF  Mix      " },
        { "NO SOURCE", "REF  NO SOURCE" },
        { "123456789", "REF  123456789" },
        { "1234567890", "REF  123456..." },
        { "Long reference mix", "REF  Long r..." },
        // Characters, not bytes: an umlaut is one.
        { juce::String (juce::CharPointer_UTF8 ("\xc3\x9c" "berschrift")), juce::String (juce::CharPointer_UTF8 ("REF  \xc3\x9c" "bersc...")) },
        { juce::String (juce::CharPointer_UTF8 ("\xc3\x9c" "bersch")), juce::String (juce::CharPointer_UTF8 ("REF  \xc3\x9c" "bersch  ")) },
    };
    for (const auto& c : cases)
    {
        const auto label = FooterBar::makeSourceLabel (c.name);
        EXPECT_EQ (label, c.label) << c.name;
        // juce::String::length counts characters, so this holds for the umlaut names as well.
        EXPECT_EQ (label.length(), 14) << c.name;
    }

    // What the pill shows follows availability and the kind of source.
    auto& f = *footer;
    // Availability is decided first: without it the label is "NO SOURCE" whatever name was set.
    // Once a source is available, kind 0 shows "SIDECHAIN" and ignores the name, and kind 1 shows
    // the shortened name.
    EXPECT_EQ (f.refButton.getButtonText(), "REF  NO SOURCE");
    f.setReferenceSource (1, "Reference mix");
    EXPECT_EQ (f.refButton.getButtonText(), "REF  NO SOURCE") << "no source available";
    f.setReferenceAvailable (true);
    f.setReferenceSource (0, "Reference mix");
    EXPECT_EQ (f.refButton.getButtonText(), "REF  SIDECHAIN");
    f.setReferenceSource (1, "Reference mix");
    EXPECT_EQ (f.refButton.getButtonText(), "REF  Refere...");
}

// Operates the pills one at a time, each on a new bar, and compares the complete log. An extra
// call, a missing one or a different order fails the case.
TEST_F (FooterBarTest, EveryPillReportsWithTheRightArguments)
{
    using Action = std::function<void (FooterBar&)>;
    // The expected values also fix the starting states: a first click turns GHOST, SHARP, MID and
    // SIDE off, but FREEZE, HOLD and SPECTRAL on. Choosing the scope in the view pill sends the
    // scale before it reports the view.
    const struct
    {
        const char* pill;
        int view; // where the pill is shown
        // The lambdas capture nothing and receive the bar as an argument, because the bar is
        // replaced after the table was built.
        Action act;
        Log expected;
    } cases[] = {
        { "REF", 0, [] (FooterBar& f) { clickAt (f.refButton, -5.0f); }, { "referencePanel(1)" } },
        { "GHOST speaker", 0, [] (FooterBar& f) { clickAt (f.ghostButton, 10.0f); }, { "listen(1)" } },
        { "GHOST", 0, [] (FooterBar& f) { clickAt (f.ghostButton, -5.0f); },
          { "spectrum.ghost(0)", "scope.ghost(0)", "ghostVisible(0)" } },
        { "view", 0, [] (FooterBar& f) { choose (f.viewPill, 2); }, { "viewMode(2)" } },
        { "view to scope", 0, [] (FooterBar& f) { choose (f.viewPill, 1); }, { "scope.scale(0.75)", "viewMode(1)" } },
        { "FFT size", 2, [] (FooterBar& f) { choose (f.fftSizePill, 2); }, { "fftSize(2)" } },
        { "colour map", 2, [] (FooterBar& f) { choose (f.colourMapPill, 3); }, { "colourMap(3)" } },
        { "speed", 2, [] (FooterBar& f) { choose (f.scrollSpeedPill, 0); }, { "speed(0)" } },
        { "SHARP", 2, [] (FooterBar& f) { clickAt (f.sharpButton, -5.0f); }, { "sharpen(0)" } },
        { "FREEZE", 0, [] (FooterBar& f) { clickAt (f.freezeButton, -5.0f); },
          { "spectrum.frozen(1)", "scope.frozen(1)", "freeze(1)" } },
        { "channel mode", 0, [] (FooterBar& f) { choose (f.channelModePill, 2); },
          { "spectrum.mode(2)", "scope.mode(2)", "spectrum.secondary(1)", "scope.secondary(1)", "state.mode(2)",
            "channelMode(2)" } },
        { "MID", 0, [] (FooterBar& f) { clickAt (f.midButton, -5.0f); },
          { "spectrum.primary(0)", "scope.primary(0)", "state.primary(0)" } },
        { "SIDE", 0, [] (FooterBar& f) { clickAt (f.sideButton, -5.0f); },
          { "spectrum.secondary(0)", "scope.secondary(0)", "state.secondary(0)" } },
        { "HOLD", 0, [] (FooterBar& f) { clickAt (f.holdButton, -5.0f); }, { "spectrum.peak(1)" } },
        { "scale", 1, [] (FooterBar& f) { choose (f.scopeScalePill, 4); }, { "scope.scale(5)" } },
        { "time division", 1, [] (FooterBar& f) { choose (f.timeDivisionPill, 7); }, { "scope.division(7)" } },
        { "SPECTRAL", 1, [] (FooterBar& f) { clickAt (f.spectralButton, -5.0f); }, { "scope.spectral(1)" } },
        { "LUFS", 0, [] (FooterBar& f) { clickAt (f.lufsButton, -5.0f); }, {} },
    };

    for (const auto& c : cases)
    {
        makeFooter();
        footer->setViewMode (c.view);
        // Needed for the scope cases above all, since entering that view logs the scale before the
        // action under test has run.
        log.clear();
        c.act (*footer);
        EXPECT_EQ (log, c.expected) << c.pill;
    }
}

// A click in the speaker zone, or a shift click elsewhere on the pill, mutes the output. It leaves
// the toggle state alone, which stands for the visible trace.
TEST_F (FooterBarTest, SpeakerZonesAndModifiedClicksFlipTheOutputParameters)
{
    const auto primary = ParameterIDs::outputPrimaryEnable;
    const auto secondary = ParameterIDs::outputSecondaryEnable;
    ASSERT_EQ (parameterValue (primary), 1.0f);
    EXPECT_TRUE (footer->midButton.mark);

    clickAt (footer->midButton, 10.0f);
    EXPECT_EQ (parameterValue (primary), 0.0f);
    EXPECT_FALSE (footer->midButton.mark) << "a click on the message thread shows at once";
    EXPECT_TRUE (footer->midButton.getToggleState()) << "the trace stays shown";

    // Aimed at the right end, outside the speaker zone, so that the modifier alone must be what
    // redirects the click to the output parameter.
    clickAt (footer->sideButton, -5.0f, juce::ModifierKeys::shiftModifier);
    EXPECT_EQ (parameterValue (secondary), 0.0f);
    EXPECT_FALSE (footer->sideButton.mark);

    // Values of at least 0.5 count as on.
    for (const auto& [value, after] : { std::pair { 0.7f, 0.0f }, std::pair { 0.2f, 1.0f }, std::pair { 0.5f, 0.0f } })
    {
        processor.getParameters().getParameter (primary)->setValueNotifyingHost (value);
        // The argument false selects the primary output. The toggle starts from the parameter's
        // value, not from the mark: 0.7 and 0.5 go to 0, and 0.2 goes to 1.
        footer->toggleOutputEnable (false);
        EXPECT_EQ (parameterValue (primary), after) << value;
    }
    // The log was not cleared on the way, so this covers the two clicks as well as the direct
    // toggles.
    EXPECT_TRUE (log.empty()) << "output toggles call nobody back";
}

// Host automation may set parameters from any thread, while components belong to the message
// thread. The test checks that the bar stores such a change without allocating and applies it
// later from its own side.
TEST_F (FooterBarTest, OutputMarksChangedOnAnotherThreadShowOnlyOnTheMessageThread)
{
    auto* primary = processor.getParameters().getParameter (ParameterIDs::outputPrimaryEnable);
    auto* secondary = processor.getParameters().getParameter (ParameterIDs::outputSecondaryEnable);

    std::size_t allocations = 0;
    std::thread automation ([&] {
        AllocationCounter::resetCounts();
        {
            // Limits the counting to the two parameter changes, so that starting the thread and
            // reading the count stay outside.
            AllocationCounter::ScopedArm arm;
            primary->setValueNotifyingHost (0.0f);
            secondary->setValueNotifyingHost (0.3f);
        }
        allocations = AllocationCounter::getAllocationCount();
    });
    // After the join both changes are complete and the count can be read here without a race. The
    // message loop has not run since, so the marks must still show the old values.
    automation.join();

    if (AllocationCounter::isAvailable())
        EXPECT_EQ (allocations, 0u) << "the listener allocates nothing on the setting thread";
    EXPECT_TRUE (footer->midButton.mark) << "nothing is touched on the setting thread";
    EXPECT_TRUE (footer->sideButton.mark);

    // The bar's own timer brings the values over.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (4 * FooterBar::kMarkPollIntervalMs);
    // 0 and 0.3 both lie below the limit of 0.5, so both marks go off. Waiting four poll intervals
    // leaves the timer room for a late start.
    EXPECT_FALSE (footer->midButton.mark);
    EXPECT_FALSE (footer->sideButton.mark);

    // A host racing the message thread: the last value written wins.
    std::atomic<bool> done { false };
    std::thread racer ([&] {
        // The two parameters change in different rhythms, every second and every third step, so
        // that mixed pairs of values occur while the marks are being applied.
        for (int i = 0; i < 2000; ++i)
        {
            primary->setValueNotifyingHost ((i % 2) == 0 ? 1.0f : 0.0f);
            secondary->setValueNotifyingHost ((i % 3) == 0 ? 1.0f : 0.0f);
        }
        // The final values differ from each other, which would reveal marks that were swapped or
        // that lag behind.
        primary->setValueNotifyingHost (1.0f);
        secondary->setValueNotifyingHost (0.0f);
        done = true;
    });
    // Applies the marks directly instead of running the message loop, which keeps this thread
    // reading as often as it can while the other one writes.
    while (! done)
        footer->applyPendingOutputMarks();
    racer.join();
    // Needed after the join: the last pass in the loop may have read the values before the racer
    // wrote its final ones.
    footer->applyPendingOutputMarks();
    EXPECT_TRUE (footer->midButton.mark);
    EXPECT_FALSE (footer->sideButton.mark);
}

// Has no expectation of its own. It passes when neither the timer nor a parameter listener reaches
// into the destroyed bar.
TEST_F (FooterBarTest, ParameterChangesAfterTheBarIsGoneReachNothing)
{
    processor.getParameters().getParameter (ParameterIDs::outputPrimaryEnable)->setValueNotifyingHost (0.0f);
    footer.reset();
    juce::MessageManager::getInstance()->runDispatchLoopUntil (2 * FooterBar::kMarkPollIntervalMs);
    // Goes from 0 back to 1, a real change of value, so listeners still registered on the
    // parameter would be called.
    processor.getParameters().getParameter (ParameterIDs::outputPrimaryEnable)->setValueNotifyingHost (1.0f);
}

// A trace is drawn when GHOST is switched on and a source is available. Losing the source disables
// the pill but keeps its toggle state, which is why the trace returns by itself when the source
// does.
TEST_F (FooterBarTest, GhostFollowsTheSourceButKeepsItsPill)
{
    auto& f = *footer;
    f.setReferenceAvailable (false);
    EXPECT_FALSE (f.ghostButton.isEnabled());
    EXPECT_TRUE (f.ghostButton.getToggleState());
    EXPECT_FALSE (spectrum.ghost);
    EXPECT_FALSE (f.refButton.mark);

    f.setReferenceAvailable (true);
    EXPECT_TRUE (f.ghostButton.isEnabled());
    EXPECT_TRUE (spectrum.ghost);
    EXPECT_TRUE (scope.ghost);
    EXPECT_TRUE (f.refButton.mark);
    EXPECT_EQ (log.back(), "ghostVisible(1)");

    f.setReferenceAvailable (false);
    // Switching the pill on from code is no way round the missing source.
    f.setGhostPill (true);
    EXPECT_FALSE (spectrum.ghost) << "no trace while GHOST is disabled";
}

// MID and GHOST have a speaker zone on the left with a hint of its own, so the hint has to change
// while the mouse stays on one pill.
TEST_F (FooterBarTest, HoverHintsFollowTheZoneUnderTheMouse)
{
    HintManager hints;
    footer->setHintManager (&hints);

    auto& mid = footer->midButton;
    int notifications = 0;
    hints.setListener ([&] (const HintManager::HintContent&) { ++notifications; });

    // The bar hears the pills' events as their mouse listener: the event
    // names the pill and is in the pill's coordinates.
    footer->mouseEnter (makeMouseEvent (mid, { 2.0f, 14.0f }));
    EXPECT_EQ (hints.getTopContent().label, "CLICK | KEY Shift+1");
    EXPECT_EQ (hints.getTopContent().text, "Mute / unmute audio");

    // A count is compared rather than the text, because posting the same hint again would leave
    // the text unchanged and go unnoticed.
    const auto before = notifications;
    footer->mouseMove (makeMouseEvent (mid, { 0.39f * (float) mid.getWidth(), 14.0f }));
    EXPECT_EQ (notifications, before) << "moving within a zone posts nothing";
    // The boundary belongs to the right-hand zone: 0.39 of the width is still the speaker, 0.4 is
    // already the display.
    footer->mouseMove (makeMouseEvent (mid, { 0.4f * (float) mid.getWidth(), 14.0f }));
    EXPECT_EQ (hints.getTopContent().label, "CLICK | KEY 1");
    EXPECT_EQ (hints.getTopContent().text, "Show / hide display");

    footer->mouseEnter (makeMouseEvent (footer->refButton, { 5.0f, 14.0f }));
    EXPECT_EQ (hints.getTopContent().text, "Reference panel  |  Load a file to compare");
    // REF was entered without an exit from MID first, so its hint has to replace the old one
    // instead of being added to it.
    EXPECT_EQ (hints.getNumHints(), 1);

    footer->mouseExit (makeMouseEvent (footer->refButton, { 5.0f, 14.0f }));
    EXPECT_EQ (hints.getNumHints(), 0);

    footer->mouseEnter (makeMouseEvent (footer->ghostButton, { 5.0f, 14.0f }));
    EXPECT_EQ (hints.getTopContent().label, "CLICK | KEY R");
    footer->mouseMove (makeMouseEvent (footer->ghostButton, { 30.0f, 14.0f }));
    EXPECT_EQ (hints.getTopContent().label, "CLICK | KEY G");
    // Done here, while the local hint manager still exists and a hint is showing, so the count
    // afterwards tells whether the bar removed it.
    footer.reset();
    EXPECT_EQ (hints.getNumHints(), 0) << "the bar takes its hint with it";
}

// Compares single pixels in an image at normal size, then writes an enlarged picture per view for
// people to look at. The picture's contents are not checked.
TEST_F (FooterBarTest, PaintsItsBackgroundAndEdgesAndWritesAPicture)
{
    const auto folder = juce::File::getSpecialLocation (juce::File::currentExecutableFile)
                            .getParentDirectory()
                            .getChildFile ("gallery");
    ASSERT_TRUE (folder.createDirectory());

    auto& f = *footer;
    f.setReferenceAvailable (true);
    f.setReferenceSource (1, "Reference mix");
    const char* const names[] = { "spectrum", "scope", "waterfall" };
    for (int view = 0; view < 3; ++view)
    {
        f.setViewMode (view);
        const auto image = renderThroughParent (f);

        // The edge lines are translucent, so the expected colour is the border colour at alpha
        // 0x4c blended over the background, not the border colour itself.
        const auto edge = ThemePalette::background.overlaidWith (ThemePalette::border.withAlpha ((juce::uint8) 0x4c));
        // The gap left of divider1 covers the four pixels before its x, so x - 2 lies inside it
        // and no pill covers the sampled column.
        const auto gapX = f.divider1.getX() - 2; // a 4-px gap between pills
        EXPECT_TRUE (coloursNear (image.getPixelAt (gapX, kFooterHeight / 2), ThemePalette::background));
        EXPECT_TRUE (coloursNear (image.getPixelAt (gapX, 0), edge));
        EXPECT_TRUE (coloursNear (image.getPixelAt (gapX, kFooterHeight - 1), edge));
        // The divider's line, centred, 8 px short of the item's top.
        const auto lineX = f.divider1.getX() + FooterBar::kDividerWidth / 2;
        EXPECT_TRUE (coloursNear (image.getPixelAt (lineX, kFooterHeight / 2), ThemePalette::border));
        // Four pixels below the divider's top is still above the start of its line, so the
        // background must show there.
        EXPECT_TRUE (coloursNear (image.getPixelAt (lineX, f.divider1.getY() + 4), ThemePalette::background));

        // The picture at twice the size, as on a high-density display.
        constexpr float kScale = 2.0f;
        juce::Image picture (juce::Image::ARGB, (int) (kFooterWidth * kScale), (int) (kFooterHeight * kScale), true);
        {
            // The inner block ends the Graphics object before the image is encoded below.
            juce::Graphics g (picture);
            g.addTransform (juce::AffineTransform::scale (kScale));
            f.paintEntireComponent (g, false);
        }
        const auto file = folder.getChildFile (juce::String ("footer-") + names[view] + ".png");
        // A juce::FileOutputStream on an existing file starts at its end, so without the deletion
        // a second run would append to the old picture.
        file.deleteFile();
        juce::FileOutputStream out (file);
        ASSERT_TRUE (out.openedOk());
        ASSERT_TRUE (juce::PNGImageFormat().writeImageToStream (picture, out));
    }
}

} // namespace orvanta::test
