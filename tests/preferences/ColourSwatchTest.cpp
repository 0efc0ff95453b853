// The colour swatch: its box, the picker it opens inside the editor's content
// root, what the picker reports, and a swatch (or the whole settings panel)
// destroyed while its picker is still open.

#include "preferences/ColourSwatch.h"

#include "preferences/PreferenceTestSupport.h"
#include "support/PumpUntil.h"
#include "support/UiTestHelpers.h"

#include <gtest/gtest.h>

namespace orvanta::test
{

namespace
{
/** The editor's content root as the swatch looks for it.

    It is never on screen here, so JUCE's bubble asserts (juce_Component.cpp
    2990) when it takes the keyboard focus as it opens: a real press reaches
    only a swatch that is showing. And with no window of the process active,
    JUCE dismisses an open bubble from its own timer (every 200 ms): the
    tests deliver a picker's queued message with dispatchPendingMessages and
    run the message loop only once they are done with the picker, so that a
    slow machine cannot close it under them. */
struct ContentRoot : juce::Component
{
    ContentRoot()
    {
        setComponentID (ColourSwatch::kContentRootId);
        setSize (800, 600);
    }

    juce::CallOutBox* findCallOut() const
    {
        for (auto* child : getChildren())
            if (auto* box = dynamic_cast<juce::CallOutBox*> (child))
                return box;
        return nullptr;
    }

    ~ContentRoot() override
    {
        if (auto* box = findCallOut())
            box->dismiss();
        pumpUntil ([this] { return findCallOut() == nullptr; });
    }
};

/** Records what a swatch reports. */
struct Reports
{
    std::vector<juce::Colour> colours;
    void attach (ColourSwatch& swatch)
    {
        swatch.onColourChanged = [this] (juce::Colour c) { colours.push_back (c); };
    }
};
} // namespace

class ColourSwatchTest : public PaletteRestoringTest
{
protected:
    void SetUp() override
    {
        root.addAndMakeVisible (holder);
        holder.setBounds (100, 50, 300, 200);
        holder.addAndMakeVisible (*swatch);
        swatch->setBounds (20, 30, 26, 30);
        reports.attach (*swatch);
    }

    ContentRoot root;
    juce::Component holder;
    std::unique_ptr<ColourSwatch> swatch = std::make_unique<ColourSwatch>();
    Reports reports;
};

TEST_F (ColourSwatchTest, PaintsItsColourInARoundedBoxOneInsideTheEdge)
{
    swatch->colour = juce::Colour (0xff3366cc);
    juce::Image image (juce::Image::ARGB, 26, 30, true);
    {
        juce::Graphics g (image);
        swatch->paintEntireComponent (g, false);
    }
    EXPECT_TRUE (coloursNear (image.getPixelAt (13, 15), swatch->colour));
    EXPECT_EQ (image.getPixelAt (0, 0).getAlpha(), 0);
    // The outline: the translucent text colour over the fill at x = 1.5.
    EXPECT_FALSE (coloursNear (image.getPixelAt (1, 15), swatch->colour, 2));
    EXPECT_EQ (swatch->caption, "");
}

TEST_F (ColourSwatchTest, APressOpensThePickerInTheContentRootPointingAtTheSwatch)
{
    struct Case
    {
        const char* name;
        juce::Colour colour;
        juce::ModifierKeys button;
        std::vector<juce::Colour> reportedWithoutChange;
    };
    const Case cases[] = {
        // The picker starts white: a different colour comes back once, opaque.
        { "translucent", juce::Colour (0x80336699), juce::ModifierKeys::leftButtonModifier,
          { juce::Colour (0xff336699) } },
        { "white", juce::Colours::white, juce::ModifierKeys::leftButtonModifier, {} },
        { "right button", juce::Colour (0xff112233), juce::ModifierKeys::rightButtonModifier,
          { juce::Colour (0xff112233) } },
    };
    for (const auto& c : cases)
    {
        reports.colours.clear();
        swatch->colour = c.colour;
        swatch->mouseDown (makeMouseEvent (*swatch, { 5.0f, 5.0f }, c.button));
        EXPECT_TRUE (reports.colours.empty()) << "reported after the press, not during it";

        auto* box = root.findCallOut();
        ASSERT_NE (box, nullptr) << c.name;
        auto* picker = swatch->getOpenSelector();
        ASSERT_NE (picker, nullptr) << c.name;
        picker->dispatchPendingMessages();
        EXPECT_TRUE (box->isParentOf (picker)) << c.name;
        EXPECT_EQ (picker->getWidth(), ColourSwatch::kSelectorWidth);
        EXPECT_EQ (picker->getHeight(), ColourSwatch::kSelectorHeight);
        EXPECT_EQ (reports.colours, c.reportedWithoutChange) << c.name;

        // Every movement in the picker is reported, also a repeat of the same colour.
        for (auto colour : { juce::Colour (0xff00ff00), juce::Colour (0xff00ff00), juce::Colour (0xff0000ff) })
        {
            picker->setCurrentColour (colour, juce::dontSendNotification);
            picker->sendSynchronousChangeMessage();
        }
        const auto n = c.reportedWithoutChange.size();
        ASSERT_EQ (reports.colours.size(), n + 3) << c.name;
        EXPECT_EQ (reports.colours[n], juce::Colour (0xff00ff00));
        EXPECT_EQ (reports.colours[n + 1], juce::Colour (0xff00ff00));
        EXPECT_EQ (reports.colours[n + 2], juce::Colour (0xff0000ff));
        EXPECT_EQ (swatch->colour, juce::Colour (0xff0000ff));

        box->dismiss();
        EXPECT_TRUE (pumpUntil ([this] { return root.findCallOut() == nullptr; })) << c.name;
        EXPECT_EQ (swatch->getOpenSelector(), nullptr) << c.name;
    }
}

TEST_F (ColourSwatchTest, ASwatchDestroyedWithItsPickerOpenHearsNothingMore)
{
    swatch->colour = juce::Colour (0x80336699); // posts a change message
    swatch->mouseDown (makeMouseEvent (*swatch, { 5.0f, 5.0f }, juce::ModifierKeys::leftButtonModifier));
    juce::Component::SafePointer<juce::ColourSelector> picker (swatch->getOpenSelector());
    ASSERT_NE (picker, nullptr);

    // The owner goes before the message is delivered; the bubble stays.
    swatch.reset();
    ASSERT_NE (picker, nullptr);
    picker->dispatchPendingMessages();
    picker->setCurrentColour (juce::Colour (0xff00ff00), juce::dontSendNotification);
    picker->sendSynchronousChangeMessage();
    EXPECT_TRUE (reports.colours.empty());
}

//==============================================================================
class ColourPickerOverPanelTest : public PreferencesTest
{
};

TEST_F (ColourPickerOverPanelTest, ClosingThePanelWithAPickerOpenIsClean)
{
    // As in the editor: the panel inside the scaled content root.
    ContentRoot root;

    struct Case
    {
        const char* name;
        std::function<ColourSwatch&(PreferencePanel&)> swatch;
    };
    const Case cases[] = {
        { "trace colour", [] (PreferencePanel& p) -> ColourSwatch& { return p.getTracesTab().getSwatch (1); } },
        { "guide line colour",
          [] (PreferencePanel& p) -> ColourSwatch& { return p.getGuidelinesTab().getRow (0).swatch; } },
    };
    for (const auto& c : cases)
    {
        auto& p = openPanel();
        root.addAndMakeVisible (p);
        auto& swatch = c.swatch (p);
        // A translucent colour makes the picker post a message at once.
        swatch.colour = swatch.colour.withAlpha ((juce::uint8) 0x40);
        swatch.mouseDown (makeMouseEvent (swatch, { 5.0f, 5.0f }, juce::ModifierKeys::leftButtonModifier));
        juce::Component::SafePointer<juce::ColourSelector> picker (swatch.getOpenSelector());
        ASSERT_NE (picker, nullptr) << c.name;
        const auto before = std::make_tuple (spectrum.getSideColour(), spectrum.getLineColour (0));

        // The host closes the editor: the panel goes while the picker is
        // open and its first report is still queued.
        panel.reset();
        ASSERT_NE (picker, nullptr) << c.name;
        picker->dispatchPendingMessages();
        picker->setCurrentColour (juce::Colour (0xff00ff00), juce::dontSendNotification);
        picker->sendSynchronousChangeMessage();

        root.findCallOut()->dismiss();
        ASSERT_TRUE (pumpUntil ([&root] { return root.findCallOut() == nullptr; })) << c.name;
        EXPECT_EQ (std::make_tuple (spectrum.getSideColour(), spectrum.getLineColour (0)), before) << c.name;
        EXPECT_EQ (spy.last ("traceColours"), "") << c.name;
    }
}

} // namespace orvanta::test
