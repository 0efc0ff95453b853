/*
 * Builds a SpectrumTab over the fixture's spectrum view and processor parameters, works its
 * controls as a user would and reads the result back from the view, the parameter and the page.
 * Values set before the page is built must appear in its controls, and moved controls must reach
 * their target at once. Tests therefore prepare the view first and build the page second; the
 * state found at that moment is what revertChanges() returns to. The follow-Nyquist callback is
 * recorded as text in the fixture's spy.
 */
#include "preferences/SpectrumTab.h"

#include "preferences/PreferenceTestSupport.h"

#include <gtest/gtest.h>

namespace orvanta::test
{

class SpectrumTabTest : public PreferencesTest
{
protected:
    std::unique_ptr<SpectrumTab> makePage()
    {
        // The page gets the address of the fixture's std::function and looks through it when the
        // toggle is used, so the function can be filled in after construction.
        auto page = std::make_unique<SpectrumTab> (spectrum, processor.getParameters(), &followNyquist);
        followNyquist = [this] (bool on) { spy.add ("followNyquist", on); };
        page->setSize (596, 464);
        return page;
    }

    void setTransientLength (float ms)
    {
        auto* p = processor.getParameters().getParameter (ParameterIDs::transientLength);
        p->setValueNotifyingHost (p->convertTo0to1 (ms));
    }

    // Must outlive the page that points at it; the tests keep their page in a local variable,
    // which goes before the fixture.
    std::function<void (bool)> followNyquist;
};

TEST_F (SpectrumTabTest, EachControlChangesTheSpectrumOrTheProcessorAtOnce)
{
    struct Case
    {
        const char* row;
        std::function<void (SpectrumTab&)> act;
        std::function<double()> read;
        double expected;
    };
    const Case cases[] = {
        { "Min dB", [] (SpectrumTab& t) { move (t.getMinDbSlider(), -60.0); },
          [this] { return spectrum.getMinDb(); }, -60 },
        { "Max dB", [] (SpectrumTab& t) { move (t.getMaxDbSlider(), -3.0); },
          [this] { return spectrum.getMaxDb(); }, -3 },
        { "Min Hz", [] (SpectrumTab& t) { move (t.getMinHzSlider(), 45.0); },
          [this] { return spectrum.getMinFrequency(); }, 45 },
        { "Max Hz without Nyquist",
          [] (SpectrumTab& t)
          {
              // The Max Hz slider is disabled while the view follows Nyquist, so that has to be
              // switched off first.
              toggle (t.getNyquistToggle());
              move (t.getMaxHzSlider(), 15000.0);
          },
          [this] { return spectrum.getMaxFrequency(); }, 15000 },
        { "To Nyquist off", [] (SpectrumTab& t) { toggle (t.getNyquistToggle()); },
          [this] { return spectrum.getFollowNyquist(); }, 0 },
        { "Freq Scale Linear", [] (SpectrumTab& t) { choose (t.getFrequencyScaleBox(), 2); },
          [this] { return spectrum.getFrequencyScale(); }, 1 },
        { "Freq Scale Log",
          [] (SpectrumTab& t)
          {
              // The loop starts each case on scale 0, which is item 1 (Log). Linear is picked
              // first so that going back to Log is a real change.
              choose (t.getFrequencyScaleBox(), 2);
              choose (t.getFrequencyScaleBox(), 1);
          },
          [this] { return spectrum.getFrequencyScale(); }, 0 },
        { "Interpolation", [] (SpectrumTab& t) { toggle (t.getInterpolationToggle()); },
          [this] { return spectrum.getInterpolation(); }, 1 },
        { "Simplify Curve", [] (SpectrumTab& t) { toggle (t.getSimplifyToggle()); },
          [this] { return spectrum.getCurveSimplify(); }, 1 },
        { "Trans Len", [] (SpectrumTab& t) { move (t.getTransientSlider(), 7.3); },
          [this] { return transientLength(); }, 7.3 },
    };
    for (const auto& c : cases)
    {
        // The cases share one spectrum. Without these two lines the Linear scale or the
        // switched-off Nyquist of one case would be the next one's start, and a toggle would then
        // go the wrong way.
        spectrum.setFrequencyScale (0);
        spectrum.setFollowNyquist (true);
        auto page = makePage();
        c.act (*page);
        EXPECT_NEAR (c.read(), c.expected, 1.0e-4) << c.row;
    }
    // The page itself stores nothing.
    EXPECT_EQ (storedText ("minDb"), "<absent>");
}

TEST_F (SpectrumTabTest, RangesShowTheSpectrumsValuesAndTheTransientLengthItsParameter)
{
    spectrum.setDbRange (-72.0f, -9.0f);
    spectrum.setFrequencyRange (33.0f, 16000.0f);
    setTransientLength (3.2f);
    auto page = makePage();
    EXPECT_DOUBLE_EQ (page->getMinDbSlider().getValue(), -72.0);
    EXPECT_DOUBLE_EQ (page->getMaxDbSlider().getValue(), -9.0);
    EXPECT_DOUBLE_EQ (page->getMinHzSlider().getValue(), 33.0);
    EXPECT_NEAR (page->getTransientSlider().getValue(), 3.2, 1.0e-6);
    EXPECT_EQ (page->getTransientSlider().getTextFromValue (3.2), "3.2 ms");
    // Filling the controls from the view must not look like a user's change, so no callback has
    // run.
    EXPECT_TRUE (spy.events.empty());
}

TEST_F (SpectrumTabTest, MinimumAboveMaximumKeepsBothSlidersAndTheSpectrumOneDbApart)
{
    auto page = makePage();
    move (page->getMaxDbSlider(), -24.0);
    move (page->getMinDbSlider(), -12.0);
    // The sliders stay crossed at -12 and -24. What reaches the spectrum is a valid range: the
    // maximum is lifted to -12 + 1 = -11.
    EXPECT_DOUBLE_EQ (page->getMinDbSlider().getValue(), -12.0);
    EXPECT_DOUBLE_EQ (page->getMaxDbSlider().getValue(), -24.0);
    EXPECT_FLOAT_EQ (spectrum.getMinDb(), -12.0f);
    EXPECT_FLOAT_EQ (spectrum.getMaxDb(), -11.0f);
}

TEST_F (SpectrumTabTest, FollowingNyquistShowsHalfTheRateAndKeepsTheStoredTop)
{
    spectrum.setFrequencyRange (20.0f, 18000.0f);
    spectrum.setFollowNyquist (true);
    spectrum.setSampleRate (48000.0);
    spectrum.timerCallback(); // the view takes the pending rate on its tick
    ASSERT_FLOAT_EQ (spectrum.getDisplayMaxFrequency(), 24000.0f);

    auto page = makePage();
    auto& maxHz = page->getMaxHzSlider();
    EXPECT_FALSE (maxHz.isEnabled());
    EXPECT_DOUBLE_EQ (maxHz.getValue(), 24000.0);

    // The disabled slider shows 24000, half of 48000, while the stored top is 18000. A Min Hz
    // change must leave that 18000 alone; passing on the slider's 24000 would lose the user's top.
    move (page->getMinHzSlider(), 40.0);
    EXPECT_FLOAT_EQ (spectrum.getMinFrequency(), 40.0f);
    EXPECT_FLOAT_EQ (spectrum.getMaxFrequency(), 18000.0f);

    toggle (page->getNyquistToggle());
    EXPECT_TRUE (maxHz.isEnabled());
    EXPECT_DOUBLE_EQ (maxHz.getValue(), 18000.0);
    EXPECT_FALSE (spectrum.getFollowNyquist());
    EXPECT_EQ (spy.events, (std::vector<std::string> { "followNyquist:off" }));
}

TEST_F (SpectrumTabTest, ResetGivesTheFactoryValuesAndTwoMillisecondsThenCancelTheOpening)
{
    // Each value differs from the factory one checked below, so a setting the reset skipped would
    // show.
    spectrum.setDbRange (-70.0f, -10.0f);
    spectrum.setFrequencyRange (40.0f, 15000.0f);
    spectrum.setFollowNyquist (false);
    spectrum.setFrequencyScale (1);
    spectrum.setInterpolation (true);
    spectrum.setCurveSimplify (true);
    setTransientLength (6.0f);
    auto page = makePage();

    page->resetToDefaults();
    EXPECT_FLOAT_EQ (spectrum.getMinDb(), -90.0f);
    EXPECT_FLOAT_EQ (spectrum.getMaxDb(), 3.0f);
    EXPECT_FLOAT_EQ (spectrum.getMinFrequency(), 20.0f);
    EXPECT_FLOAT_EQ (spectrum.getMaxFrequency(), 20000.0f);
    EXPECT_TRUE (spectrum.getFollowNyquist());
    EXPECT_EQ (spectrum.getFrequencyScale(), 0);
    EXPECT_FALSE (spectrum.getInterpolation());
    EXPECT_FALSE (spectrum.getCurveSimplify());
    EXPECT_NEAR (transientLength(), 2.0f, 1.0e-6); // not the parameter's own default of 1 ms
    EXPECT_DOUBLE_EQ (page->getMinDbSlider().getValue(), -90.0);
    EXPECT_DOUBLE_EQ (page->getMaxDbSlider().getValue(), 3.0);
    EXPECT_DOUBLE_EQ (page->getMinHzSlider().getValue(), 20.0);
    EXPECT_FALSE (page->getMaxHzSlider().isEnabled());
    EXPECT_EQ (page->getFrequencyScaleBox().getSelectedId(), 1);

    // Revert goes to the state the page found when it was built, not to the factory values.
    page->revertChanges();
    EXPECT_FLOAT_EQ (spectrum.getMinDb(), -70.0f);
    EXPECT_FLOAT_EQ (spectrum.getMaxDb(), -10.0f);
    EXPECT_FLOAT_EQ (spectrum.getMinFrequency(), 40.0f);
    EXPECT_FLOAT_EQ (spectrum.getMaxFrequency(), 15000.0f);
    EXPECT_FALSE (spectrum.getFollowNyquist());
    EXPECT_EQ (spectrum.getFrequencyScale(), 1);
    EXPECT_TRUE (spectrum.getInterpolation());
    EXPECT_TRUE (spectrum.getCurveSimplify());
    EXPECT_NEAR (transientLength(), 6.0f, 1.0e-6);
    EXPECT_NEAR (page->getTransientSlider().getValue(), 6.0, 1.0e-6);
    EXPECT_TRUE (page->getMaxHzSlider().isEnabled());
    // One event for each real switch: the reset turned following on, the revert turned it off
    // again.
    EXPECT_EQ (spy.events, (std::vector<std::string> { "followNyquist:on", "followNyquist:off" }));
}

TEST_F (SpectrumTabTest, ThreeCardsOfRowsAndThemedLabels)
{
    setTheme (ThemePalette::kLight);
    auto page = makePage();
    page->applyTheme();
    page->resized();

    const auto& cards = page->getCards();
    ASSERT_EQ (cards.size(), 3);
    // Rows are 30 high with 4 between them and 8 of padding above and below: four rows give 8 + 4
    // * 30 + 3 * 4 + 8 = 148, three give 114. Cards stand 8 apart, so they start at 0, 156 and
    // 312.
    EXPECT_EQ (cards[0], juce::Rectangle<int> (0, 0, 596, 148));
    EXPECT_EQ (cards[1], juce::Rectangle<int> (0, 156, 596, 148));
    EXPECT_EQ (cards[2], juce::Rectangle<int> (0, 312, 596, 114));

    // Row n, counted from 0, starts at its card's top + 8 + 34 * n: the transient slider is row 3
    // of the first card, 8 + 102 = 110, and Max dB row 2 of the third, 312 + 8 + 68 = 388.
    EXPECT_EQ (page->getInterpolationToggle().getBounds(), juce::Rectangle<int> (128, 8, 460, 30));
    EXPECT_EQ (page->getTransientSlider().getBounds(), juce::Rectangle<int> (128, 110, 460, 30));
    EXPECT_EQ (page->getNyquistToggle().getBounds(), juce::Rectangle<int> (128, 198, 460, 30));
    EXPECT_EQ (page->getMaxDbSlider().getBounds(), juce::Rectangle<int> (128, 388, 460, 30));

    const auto labels = page->getLabels();
    for (size_t i = 0; i < 9; ++i)
        EXPECT_EQ (labels[i]->findColour (juce::Label::textColourId), ThemePalette::textBright) << i;
    for (size_t i = 9; i < labels.size(); ++i)
    {
        EXPECT_EQ (labels[i]->findColour (juce::Label::textColourId),
                   ThemePalette::textBright.withAlpha ((juce::uint8) 0xcc));
        EXPECT_TRUE (labels[i]->getFont().isBold());
    }
    EXPECT_EQ (page->getFrequencyScaleBox().findColour (juce::ComboBox::backgroundColourId), ThemePalette::surface);
    EXPECT_EQ (page->getMinDbSlider().findColour (juce::Slider::textBoxBackgroundColourId), ThemePalette::surface);
}

} // namespace orvanta::test
