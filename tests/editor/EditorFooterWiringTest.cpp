// The footer bar inside the editor: what each of its reports does to the
// views, the side column and the processor, and the REF pill's source label.

#include "editor/OrvantaAudioProcessorEditor.h"

#include "support/SentUsageEvents.h"
#include "views/ReferenceTestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

namespace orvanta::test
{

// Calls the footer's callbacks directly on an editor that is never put in a window, and reads the
// outcome from the views, panels and processor. What a pill triggers is checked straight after the
// call. What starts in the processor, such as an arriving source, shows only after a hand-made
// timerCallback(). Each test gets a new processor and editor, and the editor is always reported as
// closing to the processor before it is deleted.
class EditorFooterTest : public ::testing::Test
{
public:
    void SetUp() override
    {
        processor = std::make_unique<OrvantaAudioProcessor>();
        // The fixture owns the editor it gets here. The cast gives null if the processor made
        // another kind of editor; the assertion then fails, and GoogleTest skips the test body but
        // still runs TearDown, hence the null check there.
        editor.reset (dynamic_cast<OrvantaAudioProcessorEditor*> (processor->createEditorIfNeeded()));
        ASSERT_NE (editor, nullptr);
    }

    void TearDown() override
    {
        // The processor has to forget its active editor before that editor is deleted, and the
        // editor has to go before the processor it refers to. JUCE asserts in debug builds when
        // this order is broken.
        if (editor != nullptr)
            processor->editorBeingDeleted (editor.get());
        editor.reset();
        processor.reset();
    }

    /** A new processor and editor, e.g. for a usage-event sender made now. */
    void reopen()
    {
        // Both objects are replaced, so a reference taken earlier, for instance from footer(),
        // dangles after this call and must be fetched again.
        TearDown();
        SetUp();
    }

    FooterBar& footer() { return editor->getFooterBar(); }
    WaterfallView& waterfall() { return editor->getWaterfallView(); }

    /** A toggle pill clicked: it flips itself, then reports. */
    static void clickToggle (ToggleButton& pill)
    {
        // Flipped without a notification, because JUCE would otherwise run the click handler
        // itself and the explicit call below would report the same click twice.
        pill.setToggleState (! pill.getToggleState(), juce::dontSendNotification);
        // Calling an empty std::function throws. The assertion returns from this helper only, so
        // the calling test goes on with the failure recorded.
        ASSERT_NE (pill.onClick, nullptr);
        pill.onClick();
    }

    // Declared before the editor so that it is destroyed after it, as members go in reverse order.
    std::unique_ptr<OrvantaAudioProcessor> processor;
    std::unique_ptr<OrvantaAudioProcessorEditor> editor;
};

TEST_F (EditorFooterTest, FooterSitsBetweenTheViewAndTheHintBar)
{
    auto& bar = footer();
    EXPECT_EQ (bar.getParentComponent(), &editor->getContentRoot());
    // isVisible() is the component's own flag and does not ask whether it is on a screen, so these
    // checks work without a window.
    EXPECT_TRUE (bar.isVisible());
    EXPECT_EQ (bar.getHeight(), 52);
    // Touching edges mean neither gap nor overlap: the spectrum ends where the bar starts, and the
    // bar ends where the hint bar starts.
    EXPECT_EQ (bar.getBottom(), editor->getHintBar().getY());
    EXPECT_EQ (editor->getSpectrumAnalyzer().getBottom(), bar.getY());

    editor->setFullscreen (true);
    EXPECT_FALSE (bar.isVisible());
    editor->setFullscreen (false);
    EXPECT_TRUE (bar.isVisible());
}

// Each of the footer's reports, as the pill delivers it, and what the editor
// makes of it.
TEST_F (EditorFooterTest, EachFooterReportReachesItsTarget)
{
    // Both functions receive the fixture as an argument, so the lambdas in the table capture
    // nothing.
    struct Case
    {
        const char* what;
        std::function<void (EditorFooterTest&)> act;
        std::function<bool (EditorFooterTest&)> holds;
    };
    // The table runs on one editor and its state carries over. The view cases go 1, 2, 0 so that
    // each is a real change, and the toggle cases come in pairs, where the second click undoes the
    // first. Pill indices are mapped to values: FFT index 0 gives order 11 (2^11 = 2048 points),
    // index 2 gives order 13 (8192).
    const Case cases[] = {
        { "view pill: oscilloscope", [] (auto& t) { t.footer().viewPill.onChange (1); },
          [] (auto& t) {
              return t.editor->getViewMode() == ViewMode::Oscilloscope && t.editor->getOscilloscopeView().isVisible()
                     && ! t.editor->getSpectrumAnalyzer().isVisible();
          } },
        { "view pill: waterfall", [] (auto& t) { t.footer().viewPill.onChange (2); },
          [] (auto& t) { return t.editor->getViewMode() == ViewMode::Waterfall && t.waterfall().isVisible(); } },
        { "view pill: spectrum", [] (auto& t) { t.footer().viewPill.onChange (0); },
          [] (auto& t) { return t.editor->getViewMode() == ViewMode::Spectrum; } },
        { "channel mode TRN", [] (auto& t) { t.footer().channelModePill.onChange (2); },
          [] (auto& t) { return t.waterfall().getChannelMode() == 2; } },
        { "channel mode L+R", [] (auto& t) { t.footer().channelModePill.onChange (3); },
          [] (auto& t) { return t.waterfall().getChannelMode() == 3; } },
        { "channel mode M/S", [] (auto& t) { t.footer().channelModePill.onChange (0); },
          [] (auto& t) { return t.waterfall().getChannelMode() == 0; } },
        { "waterfall 2k", [] (auto& t) { t.footer().fftSizePill.onChange (0); },
          [] (auto& t) { return t.waterfall().getFftOrder() == 11; } },
        { "waterfall 8k", [] (auto& t) { t.footer().fftSizePill.onChange (2); },
          [] (auto& t) { return t.waterfall().getFftOrder() == 13; } },
        { "waterfall MONO", [] (auto& t) { t.footer().colourMapPill.onChange (3); },
          [] (auto& t) { return t.waterfall().getColourMap() == 3; } },
        { "waterfall 30 rows", [] (auto& t) { t.footer().scrollSpeedPill.onChange (0); },
          [] (auto& t) { return t.waterfall().getRowsPerSecond() == 30; } },
        { "waterfall 240 rows", [] (auto& t) { t.footer().scrollSpeedPill.onChange (3); },
          [] (auto& t) { return t.waterfall().getRowsPerSecond() == 240; } },
        { "SHARP off", [] (auto& t) { clickToggle (t.footer().sharpButton); },
          [] (auto& t) { return ! t.waterfall().getReassign(); } },
        { "SHARP on", [] (auto& t) { clickToggle (t.footer().sharpButton); },
          [] (auto& t) { return t.waterfall().getReassign(); } },
        { "FREEZE on", [] (auto& t) { clickToggle (t.footer().freezeButton); },
          [] (auto& t) {
              // One pill acts on all three views, including the two that are hidden at this point.
              return t.waterfall().isFrozen() && t.editor->getSpectrumAnalyzer().isFrozen()
                     && t.editor->getOscilloscopeView().isFrozen();
          } },
        { "FREEZE off", [] (auto& t) { clickToggle (t.footer().freezeButton); },
          [] (auto& t) { return ! t.waterfall().isFrozen() && ! t.editor->getSpectrumAnalyzer().isFrozen(); } },
        { "ghost hidden", [] (auto& t) { t.footer().setGhostVisible (false); },
          [] (auto& t) { return ! t.waterfall().isSplitView(); } },
        { "ghost shown", [] (auto& t) { t.footer().setGhostVisible (true); },
          [] (auto& t) { return t.waterfall().isSplitView(); } },
        { "REF shows the strip", [] (auto& t) { t.footer().refButton.onClick(); },
          [] (auto& t) {
              return t.editor->isReferencePanelShown() && t.editor->getReferencePanel().isVisible()
                     && t.editor->getReferencePanel().getBottom() == t.footer().getY();
          } },
        { "strip's close hides it and REF", [] (auto& t) { t.editor->getReferencePanel().onClose(); },
          [] (auto& t) {
              // The close comes from the strip and not from the footer, so the editor has to clear
              // the pill itself.
              return ! t.editor->isReferencePanelShown() && ! t.editor->getReferencePanel().isVisible()
                     && ! t.footer().refButton.getToggleState();
          } },
        { "GHOST speaker listens", [] (auto& t) { t.footer().ghostButton.onArrowClick ({}); },
          [] (auto& t) { return t.processor->referenceListening.load() && t.footer().ghostButton.mark; } },
        { "GHOST speaker again", [] (auto& t) { t.footer().ghostButton.onArrowClick ({}); },
          [] (auto& t) { return ! t.processor->referenceListening.load(); } },
        { "STEREO on", [] (auto& t) { clickToggle (t.footer().stereoButton); },
          [] (auto& t) { return t.editor->isStereoPanelShown() && t.editor->getStereoPanel().isVisible(); } },
        { "LUFS on hides STEREO", [] (auto& t) { clickToggle (t.footer().lufsButton); },
          [] (auto& t) {
              // STEREO is still open from the case before. A clicked pill flips only itself, so
              // the editor must switch the other one off, or it would stay lit for a hidden panel.
              return t.editor->isLufsPanelShown() && t.editor->getLufsPanel().isVisible()
                     && ! t.editor->isStereoPanelShown() && ! t.editor->getStereoPanel().isVisible()
                     && ! t.footer().stereoButton.getToggleState();
          } },
        { "STEREO on hides LUFS", [] (auto& t) { clickToggle (t.footer().stereoButton); },
          [] (auto& t) {
              return t.editor->isStereoPanelShown() && ! t.editor->isLufsPanelShown()
                     && ! t.footer().lufsButton.getToggleState();
          } },
        { "STEREO off", [] (auto& t) { clickToggle (t.footer().stereoButton); },
          [] (auto& t) { return ! t.editor->isStereoPanelShown() && ! t.editor->getPanelDivider().isVisible(); } },
    };

    // In order: some cases undo what the one before did.
    for (const auto& c : cases)
    {
        // No message loop runs between the two calls, so each effect must be in place when the
        // callback returns.
        c.act (*this);
        EXPECT_TRUE (c.holds (*this)) << c.what;
    }
}

TEST_F (EditorFooterTest, RefPillNamesTheSourceInEffect)
{
    const auto label = [this] { return footer().refButton.getButtonText(); };
    // The label is refreshed by the editor's tick, called by hand here so that the test need not
    // wait for a timer.
    editor->timerCallback();
    EXPECT_EQ (label(), FooterBar::makeSourceLabel ("NO SOURCE"));

    // A sidechain arrives: the next tick sees it.
    processor->secondaryActive = true;
    processor->sidechainActive = true;
    editor->timerCallback();
    EXPECT_TRUE (footer().isReferenceAvailable());
    EXPECT_TRUE (footer().ghostButton.isEnabled());
    EXPECT_EQ (label(), FooterBar::makeSourceLabel ("SIDECHAIN"));

    // A file in a folder with a dot, named with two dots: the name without its
    // last extension.
    TemporaryFolder folder;
    // Cutting at the first dot of the name would give "mix", and at the first dot of the path
    // "take"; only the last ".wav" may go.
    const auto dotted = folder["take.v2"];
    ASSERT_TRUE (dotted.createDirectory());
    const auto file = dotted.getChildFile ("mix.final.wav");
    ASSERT_TRUE (writeSineWav (file, 1.0));
    auto& strip = editor->getReferencePanel();
    strip.loadUserFile (file.getFullPathName());
    // The player reports a length once the file is loaded; until then the label could not name it.
    ASSERT_TRUE (tickUntil (strip, [&] { return processor->referencePlayer.getLength() > 0; }));
    editor->timerCallback();
    // The sidechain flags are still set, so the loaded file takes precedence over a running
    // sidechain.
    EXPECT_EQ (processor->referenceSource.load(), ReferenceSource::File);
    EXPECT_EQ (label(), FooterBar::makeSourceLabel ("mix.final"));

    // The source goes away while the user listens: listening ends with it.
    footer().ghostButton.onArrowClick ({});
    // Without this the later check that listening has ended could pass without it ever having
    // begun.
    ASSERT_TRUE (processor->referenceListening.load());
    // Nothing unloads the file here: clearing the two flags is enough for the next tick to report
    // no source.
    processor->secondaryActive = false;
    processor->sidechainActive = false;
    editor->timerCallback();
    EXPECT_FALSE (processor->referenceListening.load());
    EXPECT_FALSE (footer().ghostButton.mark);
    EXPECT_FALSE (footer().ghostButton.isEnabled());
    EXPECT_EQ (label(), FooterBar::makeSourceLabel ("NO SOURCE"));
}

// Every channel-mode choice is reported, also the current mode again; a view
// choice only when the view changes.
TEST_F (EditorFooterTest, ViewAndChannelModeChoicesAreSentAsUsageEvents)
{
    // Must exist before reopen(), so that the processor's event sender is created while it is in
    // place.
    SentUsageEvents events;
    reopen();
    auto& bar = footer();
    for (const int mode : { 1, 1, 3, 2, 0 })
        bar.channelModePill.onChange (mode);
    // The editor starts in the spectrum view, so 1, 1, 2, 0 holds three changes and yields three
    // events; the repeated 1 yields none.
    for (const int view : { 1, 1, 2, 0 })
        bar.viewPill.onChange (view);

    auto& sender = *processor->getAnalyticsManager();
    // Comparing whole vectors checks the order and the number of events too: five choices, five
    // events, with Left/Right twice.
    EXPECT_EQ (events.named (sender, "channel_mode_changed"),
               (std::vector<juce::String>{ "channel_mode_changed Left/Right", "channel_mode_changed Left/Right",
                                           "channel_mode_changed Mono (L+R)", "channel_mode_changed Tonal/Transient",
                                           "channel_mode_changed Mid/Side" }));
    EXPECT_EQ (events.named (sender, "view_mode_changed"),
               (std::vector<juce::String>{ "view_mode_changed Oscilloscope", "view_mode_changed Waterfall",
                                           "view_mode_changed Spectrum" }));
}

TEST_F (EditorFooterTest, SidePanelPillsFollowTheStoredColumn)
{
    // Closed before the settings are written, since a closing editor stores its own column state
    // and would overwrite them.
    processor->editorBeingDeleted (editor.get());
    editor.reset();

    SettingsStore::saveMeteringPanelState (200, false);
    SettingsStore::setLufsVisible (true);
    // The same processor opens a second editor, which has to set its pills and panel from the
    // stored settings without a click.
    editor.reset (dynamic_cast<OrvantaAudioProcessorEditor*> (processor->createEditorIfNeeded()));
    EXPECT_TRUE (footer().lufsButton.getToggleState());
    EXPECT_FALSE (footer().stereoButton.getToggleState());
    EXPECT_TRUE (editor->getLufsPanel().isVisible());
    // The editor stores the column when it closes: leave it as the other tests expect.
    clickToggle (footer().lufsButton);
}

} // namespace orvanta::test
