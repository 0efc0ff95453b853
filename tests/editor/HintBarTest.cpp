/*
 * Checks the layout, painting and hover help of the hint bar without opening a window. The fixture
 * makes the bar 800 px wide, and tests that need another width resize it themselves. Layout is
 * read from bounds and visibility, while drawing is judged by rendering into an image and counting
 * the pixels in a column range that stand out from the background. The hover test closes a loop:
 * mouse events make the bar register hints with the manager, and a listener carries the manager's
 * current content back to the bar.
 */
#include "editor/HintBar.h"

#include "support/UiTestHelpers.h"
#include "ui/OrvantaLookAndFeel.h"

#include <gtest/gtest.h>

namespace orvanta::test
{

namespace
{
class HintBarTest : public PaletteRestoringTest
{
protected:
    void SetUp() override
    {
        bar.setBounds (0, 0, 800, HintBar::kHeight);
        bar.setVisible (true);
    }

    // Paints the bar together with its child components, so pills and dividers leave ink too;
    // column ranges passed to inkIn have to avoid them when only text is meant.
    juce::Image render()
    {
        juce::Image image (juce::Image::ARGB, bar.getWidth(), bar.getHeight(), true);
        juce::Graphics g (image);
        bar.paintEntireComponent (g, false);
        return image;
    }

    /** Pixels in the column range that differ clearly from the bar's background. */
    static int inkIn (const juce::Image& image, int x0, int x1)
    {
        const auto background = ThemePalette::background;
        int count = 0;
        // The range is half open and clipped to the image, so 12 to 40 counts columns 12 through
        // 39. Alpha is forced to opaque so that only the colour decides.
        for (int x = juce::jmax (0, x0); x < juce::jmin (image.getWidth(), x1); ++x)
            for (int y = 0; y < image.getHeight(); ++y)
                if (! coloursNear (image.getPixelAt (x, y).withAlpha ((juce::uint8) 0xff), background, 24))
                    ++count;
        return count;
    }

    std::shared_ptr<OrvantaLnfHolder> lookAndFeel = getSharedLookAndFeel();
    // Declared before the bar and so destroyed after it: the pointer given to setHintManager stays
    // valid for the bar's whole life.
    HintManager hints;
    HintBar bar;
};
} // namespace

TEST_F (HintBarTest, PillsCaptionsAndDividersStepLeftFromTheRightEdge)
{
    struct Case
    {
        const DropdownPill* pill;
        // The last pill has no divider; its empty rectangle is never compared.
        juce::Rectangle<int> pillBounds, caption, divider;
    };
    // W = 800, H = 24, cy = 2.
    const Case cases[] = {
        { &bar.fftPill, { 716, 2, 64, 20 }, { 684, 0, 28, 24 }, { 672, 0, 12, 24 } },
        { &bar.overlapPill, { 600, 2, 64, 20 }, { 568, 0, 28, 24 }, { 556, 0, 12, 24 } },
        { &bar.decayPill, { 484, 2, 64, 20 }, { 452, 0, 28, 24 }, { 440, 0, 12, 24 } },
        { &bar.slopePill, { 368, 2, 64, 20 }, { 336, 0, 28, 24 }, { 324, 0, 12, 24 } },
        { &bar.smoothingPill, { 252, 2, 64, 20 }, { 220, 0, 28, 24 }, {} },
    };
    for (int k = 0; k < HintBar::kNumPills; ++k)
    {
        const auto& c = cases[k];
        EXPECT_EQ (c.pill->getBounds(), c.pillBounds) << "pill " << k;
        EXPECT_EQ (bar.getCaptionBounds (k), c.caption) << "pill " << k;
        // Divider k stands left of caption k, between pills k and k + 1, so there is one fewer
        // than there are pills.
        if (k < HintBar::kNumPills - 1)
        {
            EXPECT_EQ (bar.getDivider (k).getBounds(), c.divider) << "pill " << k;
            EXPECT_TRUE (bar.getDivider (k).isVisible());
        }
    }
    EXPECT_EQ (bar.fftPill.getItems(), juce::StringArray ({ "256", "512", "1024", "2048", "4096", "8192", "16384",
                                                             "32768", "65536" }));
    EXPECT_EQ (bar.overlapPill.getItems(), juce::StringArray ({ "2x", "4x", "8x", "16x", "32x", "64x" }));
    EXPECT_EQ (bar.slopePill.getItems(), juce::StringArray ({ "0", "+1.5", "+3", "+4.5", "+6" }));

    // A narrow bar pushes the left pills past the edge without rescaling.
    bar.setSize (500, HintBar::kHeight);
    // Positions count from the right edge: 300 px less width moves the pill from 252 to -48 and
    // its caption from 220 to -80.
    EXPECT_EQ (bar.smoothingPill.getBounds(), juce::Rectangle<int> (-48, 2, 64, 20));
    EXPECT_EQ (bar.getCaptionBounds (4), juce::Rectangle<int> (-80, 0, 28, 24));
}

TEST_F (HintBarTest, TheHintEndsBeforeTheLeftmostCaptionOrUsesTheWholeBar)
{
    EXPECT_EQ (bar.getHintArea(), juce::Rectangle<int> (12, 0, 188, 24)); // ends 20 px left of SMT's caption at 220

    bar.setPillsVisible (false);
    // With no caption to stop at, the area runs from 12 to 788, leaving 12 px at either end.
    EXPECT_EQ (bar.getHintArea(), juce::Rectangle<int> (12, 0, 776, 24));
    for (int k = 0; k < HintBar::kNumPills - 1; ++k)
        EXPECT_FALSE (bar.getDivider (k).isVisible());

    // Only the rightmost pills shown: the hint runs up to DCY when SMT and SLP are hidden.
    bar.setPillsVisible (true);
    bar.smoothingPill.setVisible (false);
    bar.slopePill.setVisible (false);
    EXPECT_EQ (bar.getHintArea().getRight(), 452 - 20); // DCY caption at 452
    // The hint area above already reflects the hidden pills, but the dividers are checked only
    // after a new layout pass.
    bar.resized();
    EXPECT_FALSE (bar.getDivider (3).isVisible());
    EXPECT_FALSE (bar.getDivider (2).isVisible());
    // Divider 1 stays because the pills on both sides of it, overlap and decay, are still shown.
    EXPECT_TRUE (bar.getDivider (1).isVisible());

    // Narrower than the pills: no room at all.
    bar.setPillsVisible (true);
    bar.setSize (200, HintBar::kHeight);
    // SMT's caption would now start at -380, far left of the hint's start at 12; the width must
    // stop at 0 and not turn negative.
    EXPECT_EQ (bar.getHintArea().getWidth(), 0);
}

TEST_F (HintBarTest, DrawsTheHintWithinItsAreaAndCaptionsOnlyForVisiblePills)
{
    bar.setHint ({ "CLICK", "A very long description that has to wrap by word because it cannot fit in the "
                            "two hundred pixels the bar leaves for it while the pills are shown" });
    auto image = render();
    EXPECT_GT (inkIn (image, 12, 40), 0) << "the label starts at x 12";
    EXPECT_EQ (inkIn (image, 0, 12), 0);
    EXPECT_EQ (inkIn (image, 212, 220), 0) << "no text under the gap before SMT's caption";
    EXPECT_GT (inkIn (image, 220, 248), 0) << "the SMT caption";
    EXPECT_GT (inkIn (image, 684, 712), 0) << "the FFT caption";

    bar.setPillsVisible (false);
    image = render();
    // These columns held the SMT caption before, so with the pills hidden the ink can only be hint
    // text.
    EXPECT_GT (inkIn (image, 220, 248), 0) << "the long hint now runs on";
    // The hint is shortened first, since a long one could reach the FFT caption's old columns and
    // be mistaken for it.
    bar.setHint ({ "KEY E", "short" });
    EXPECT_EQ (inkIn (render(), 684, 712), 0) << "no caption while the pills are hidden";

    // An empty label draws only the text, from x 12; nothing at all with both empty.
    bar.setHint ({ {}, "x" });
    image = render();
    EXPECT_GT (inkIn (image, 12, 24), 0);
    EXPECT_EQ (inkIn (image, 30, 800), 0);
    bar.setHint ({});
    EXPECT_EQ (inkIn (render(), 0, 800), 0);
}

TEST_F (HintBarTest, HoveringAPillRegistersItsHelpAndLeavingRemovesIt)
{
    hints.setDefaultContent ("HOVER", "To see tooltips");
    // Nothing changes the hints between this call and the check, so the default content has to be
    // in the bar without any hover.
    hints.setListener ([this] (const HintManager::HintContent& c) { bar.setHint (c); });
    EXPECT_EQ (bar.getHint().label, "HOVER");

    // Without a manager nothing is registered.
    bar.mouseEnter (makeMouseEvent (bar.fftPill, { 5.0f, 5.0f }));
    EXPECT_EQ (hints.getNumHints(), 0);

    bar.setHintManager (&hints);
    struct Case
    {
        DropdownPill* pill;
        const char* text;
    };
    const Case cases[] = {
        { &bar.fftPill, "FFT size  |  large = fine lows" },
        { &bar.overlapPill, "FFT overlap  |  higher = smoother, more CPU" },
        { &bar.decayPill, "Peak decay speed" },
        { &bar.slopePill, "Spectrum tilt (dB/oct)" },
        { &bar.smoothingPill, "Octave smoothing" },
    };
    for (const auto& c : cases)
    {
        // No mouseExit is sent between pills, so a hint left behind by the previous one would
        // raise the count to 2.
        bar.mouseEnter (makeMouseEvent (*c.pill, { 5.0f, 5.0f }));
        EXPECT_EQ (hints.getNumHints(), 1) << c.text; // the previous pill's hint was replaced
        EXPECT_EQ (bar.getHint().label, "CLICK");
        EXPECT_EQ (bar.getHint().text, c.text);
    }
    bar.mouseExit (makeMouseEvent (bar.smoothingPill, { 5.0f, 5.0f }));
    EXPECT_EQ (hints.getNumHints(), 0);
    EXPECT_EQ (bar.getHint().label, "HOVER");

    // The bar's own area registers nothing.
    bar.mouseEnter (makeMouseEvent (bar, { 5.0f, 5.0f }));
    EXPECT_EQ (hints.getNumHints(), 0);

    // The listener writes to the bar, which is destroyed before the manager; clearing it keeps a
    // late hint change from reaching a dead bar.
    hints.setListener (nullptr);
}

} // namespace orvanta::test
