/*
 * Checks a component image cache that renders its owner at physical pixel size, together with the
 * helpers for scale, sub-pixel offset and drawing. A small component tree is painted into
 * off-screen images, and the owner records its own paints, which tells a reuse of the cached image
 * from a new render. Most cache tests paint once to fill the cache, change one thing such as the
 * scale, the position or an invalid area, then paint again and compare. The helper tests work on
 * bare components and images without a window.
 */
#include "ui/PixelAlignedCachedImage.h"

#include "support/UiTestHelpers.h"

#include <gtest/gtest.h>

#include <vector>

namespace orvanta::test
{

namespace
{
/** Counts its paints and remembers each paint's clip; left half red, right
    half blue. */
struct CountingComponent : public juce::Component
{
    void paint (juce::Graphics& g) override
    {
        // The clip is in the owner's own coordinates, so a partial render is recorded as exactly
        // the rectangle that was invalidated.
        clips.push_back (g.getClipBounds());
        g.setColour (juce::Colours::red);
        // Both halves use the same integer division, so they meet without gap or overlap, and an
        // odd width gives its extra column to blue.
        g.fillRect (getLocalBounds().withWidth (getWidth() / 2));
        g.setColour (juce::Colours::blue);
        g.fillRect (getLocalBounds().withTrimmedLeft (getWidth() / 2));
    }

    int paints() const { return (int) clips.size(); }
    std::vector<juce::Rectangle<int>> clips;
};

/** root -> mid -> owner, with the cache installed on the owner. */
struct CachedScene
{
    CachedScene (int w = 40, int h = 20)
    {
        root.setSize (100, 60);
        root.addAndMakeVisible (mid);
        // The same area as root, so the owner's position in mid is also its position in the
        // painted image.
        mid.setBounds (0, 0, 100, 60);
        mid.addAndMakeVisible (owner);
        owner.setBounds (10, 10, w, h);
        // The owner takes this object over in the next call, so nothing here deletes it.
        cache = new PixelAlignedCachedImage (owner);
        owner.setCachedComponentImage (cache);
    }

    juce::Image paint (float scale = 1.0f)
    {
        // Cleared to transparent, so pixels outside the owner stay transparent and can be tested
        // for that.
        juce::Image image (juce::Image::ARGB, (int) (100 * scale), (int) (60 * scale), true);
        juce::Graphics g (image);
        // Plays the part of a scaled display: the cache picks its scale up from the context it is
        // painted into.
        g.addTransform (juce::AffineTransform::scale (scale));
        root.paintEntireComponent (g, false);
        return image;
    }

    // Members are destroyed in reverse order, so the owner and its cache go before the parents.
    juce::Component root, mid;
    CountingComponent owner;
    // No longer valid once the owner drops its cached image, as setPixelAlignedCaching with false
    // makes it do.
    PixelAlignedCachedImage* cache = nullptr; // owned by the owner
};
} // namespace

TEST (PixelAlignedCachedImageTest, RendersOnceAndNotAgainWithoutInvalidation)
{
    CachedScene scene;
    const auto first = scene.paint();
    EXPECT_EQ (scene.owner.paints(), 1);
    // The owner covers x 10 to 49 and y 10 to 29, red up to x 29 and blue from x 30, so (5, 5)
    // below lies outside it.
    EXPECT_TRUE (coloursNear (first.getPixelAt (15, 15), juce::Colours::red));
    EXPECT_TRUE (coloursNear (first.getPixelAt (45, 15), juce::Colours::blue));
    EXPECT_TRUE (first.getPixelAt (5, 5).isTransparent());

    const auto second = scene.paint();
    EXPECT_EQ (scene.owner.paints(), 1);
    EXPECT_TRUE (coloursNear (second.getPixelAt (45, 15), juce::Colours::blue));
    // The valid area is kept in the owner's coordinates, so it starts at (0, 0) and not at (10,
    // 10).
    EXPECT_EQ (scene.cache->getValidArea().getBounds(), scene.owner.getLocalBounds());
}

TEST (PixelAlignedCachedImageTest, APartialInvalidationRerendersOnlyThatArea)
{
    CachedScene scene;
    scene.paint();

    scene.owner.repaint (5, 4, 8, 6);
    scene.paint();
    ASSERT_EQ (scene.owner.paints(), 2);
    EXPECT_EQ (scene.owner.clips.back(), juce::Rectangle<int> (5, 4, 8, 6));
    EXPECT_EQ (scene.cache->getValidArea().getBounds(), scene.owner.getLocalBounds());
    // A single rectangle shows that the piece rendered again was merged with the rest and not kept
    // as an entry of its own.
    EXPECT_EQ (scene.cache->getValidArea().getNumRectangles(), 1);

    scene.owner.repaint();
    scene.paint();
    ASSERT_EQ (scene.owner.paints(), 3);
    EXPECT_EQ (scene.owner.clips.back(), scene.owner.getLocalBounds());
}

TEST (PixelAlignedCachedImageTest, ImageIsMadeAtThePhysicalScale)
{
    CachedScene scene;
    const auto image = scene.paint (2.0f);
    EXPECT_FLOAT_EQ (scene.cache->getScale(), 2.0f);
    // The owner's 40 by 20 logical pixels times 2.
    EXPECT_EQ (scene.cache->getImage().getWidth(), 80);
    EXPECT_EQ (scene.cache->getImage().getHeight(), 40);
    // Drawn back through the exact inverse: the red/blue edge stays at device
    // x 2 * (10 + 20) = 60 with no blur.
    EXPECT_TRUE (coloursNear (image.getPixelAt (59, 30), juce::Colours::red, 0));
    EXPECT_TRUE (coloursNear (image.getPixelAt (60, 30), juce::Colours::blue, 0));
    // The owner starts at device x 2 * 10 = 20, so 19 must be untouched and 20 fully red. A
    // blended edge would fail one of the two.
    EXPECT_TRUE (image.getPixelAt (19, 30).isTransparent());
    EXPECT_TRUE (coloursNear (image.getPixelAt (20, 30), juce::Colours::red, 0));

    // A new scale rebuilds.
    scene.paint (1.0f);
    EXPECT_EQ (scene.owner.paints(), 2);
    EXPECT_EQ (scene.cache->getImage().getWidth(), 40);
}

TEST (PixelAlignedCachedImageTest, WholePixelMovesKeepTheImageHalfPixelMovesRebuildIt)
{
    CachedScene scene;
    scene.paint();
    // Kept only for comparison: the same pointer later means that the image was reused, another
    // one that it was rebuilt.
    const auto* pixels = scene.cache->getImage().getPixelData();

    // (Off screen, JUCE itself invalidates a moved component's cache, so the
    // image is re-rendered; it must not be rebuilt.)
    scene.owner.setTopLeftPosition (11, 10);
    scene.paint();
    EXPECT_EQ (scene.cache->getImage().getPixelData(), pixels);

    // The half pixel is put on the parent, so the cache has to notice a shift that comes from an
    // ancestor and not from the owner's own bounds.
    scene.mid.setTransform (juce::AffineTransform::translation (0.5f, 0.0f));
    const auto image = scene.paint();
    EXPECT_NE (scene.cache->getImage().getPixelData(), pixels);
    EXPECT_NEAR (scene.cache->getOffset().x, 0.5f, 1.0e-5f);
    EXPECT_EQ (scene.cache->getImage().getWidth(), 41); // ceil (40 + 0.5)
    // Device pixel 12 lies wholly in the owner's red half from x 11.5.
    EXPECT_TRUE (coloursNear (image.getPixelAt (12, 15), juce::Colours::red, 0));
}

TEST (PixelAlignedCachedImageTest, AZeroSizedOwnerGetsAOnePixelImageAndNoValidArea)
{
    // A parent skips empty children, so the cache is painted directly.
    CachedScene scene (0, 0);
    juce::Image target (juce::Image::ARGB, 10, 10, true);
    juce::Graphics g (target);
    scene.cache->paint (g);
    // The owner is asked to paint even though it has no area.
    EXPECT_EQ (scene.owner.paints(), 1);
    EXPECT_EQ (scene.cache->getImage().getWidth(), 1);
    EXPECT_EQ (scene.cache->getImage().getHeight(), 1);
    // The valid area follows the owner's empty bounds, not the one pixel of the image.
    EXPECT_TRUE (scene.cache->getValidArea().isEmpty());
}

TEST (PixelAlignedCachedImageTest, ReleasingDropsTheImageAndSwitchingOffPaintsDirectly)
{
    CachedScene scene;
    scene.paint();
    scene.cache->releaseResources();
    EXPECT_TRUE (scene.cache->getImage().isNull());

    // The owner destroys its cache here, so scene.cache must not be used from this point on.
    setPixelAlignedCaching (scene.owner, false);
    EXPECT_EQ (scene.owner.getCachedComponentImage(), nullptr);
    const auto before = scene.owner.paints();
    scene.paint();
    scene.paint();
    // Without a cache both paints reach the owner, where a cache would have rendered at most once.
    EXPECT_EQ (scene.owner.paints(), before + 2);

    setPixelAlignedCaching (scene.owner, true);
    EXPECT_NE (dynamic_cast<PixelAlignedCachedImage*> (scene.owner.getCachedComponentImage()), nullptr);
}

TEST (PixelAlignedHelpersTest, FractionalOffsetOnAScaledDisplay)
{
    // The offset is the position times the scale, less the whole pixels below it. For y that is 3
    // * 1.5 = 4.5, which leaves 0.5.
    const auto offset = fractionalPixelOffset ({ 10.5f, 3.0f }, 1.5f);
    EXPECT_NEAR (offset.x, 0.75f, 1.0e-5f); // 15.75 - 15
    EXPECT_NEAR (offset.y, 0.5f, 1.0e-5f);
    EXPECT_EQ (fractionalPixelOffset ({ 7.0f, 2.0f }, 1.0f), juce::Point<float>());

    // Whole pixels are counted downwards, not towards zero: -0.25 lies 0.75 above -1, which keeps
    // the offset from going negative.
    const auto negative = fractionalPixelOffset ({ -0.25f, 0.0f }, 1.0f);
    EXPECT_NEAR (negative.x, 0.75f, 1.0e-5f);
}

TEST (PixelAlignedHelpersTest, WithoutADisplayTheScaleIsOneAndNoImageIsEverLost)
{
    juce::Component c;
    c.setBounds (3, 4, 50, 20);
    EXPECT_EQ (getDisplayScale (c), 1.0f);
    // The position (3, 4) is whole and the scale is one, so no fraction is left.
    EXPECT_EQ (getFractionalPixelOffset (c), juce::Point<float>());
    EXPECT_FALSE (imageContentLost (juce::Image()));
    EXPECT_FALSE (imageContentLost (juce::Image (juce::Image::ARGB, 4, 4, true)));
}

TEST (PixelAlignedHelpersTest, RefreshersStoreOnlyChangesAboveATolerance)
{
    juce::Component c;
    c.setSize (20, 20);
    float stored = 2.0f;

    // A difference of 0.005 is below the tolerance and 0.02, further down, is above it. The result
    // tells the caller whether the stored value was replaced.
    c.setTransform (juce::AffineTransform::scale (2.005f));
    EXPECT_FALSE (refreshPixelScale (c, stored));
    // The old value stays exactly as it was, so later changes are still measured from 2.0 and
    // small steps can add up until they count.
    EXPECT_EQ (stored, 2.0f);

    c.setTransform (juce::AffineTransform::scale (2.02f));
    EXPECT_TRUE (refreshPixelScale (c, stored));
    EXPECT_NEAR (stored, 2.02f, 1.0e-5f);

    juce::Component parent;
    parent.addChildComponent (c);
    // Removes the 2.02 scale, so that the translations below are plain pixel offsets.
    c.setTransform ({});
    juce::Point<float> offset;
    // The same pattern as for the scale: a shift of 0.005 is ignored, one of 0.25 is stored.
    parent.setTransform (juce::AffineTransform::translation (0.005f, 0.0f));
    EXPECT_FALSE (refreshSubpixelOffset (c, offset));
    parent.setTransform (juce::AffineTransform::translation (0.25f, 0.0f));
    EXPECT_TRUE (refreshSubpixelOffset (c, offset));
    EXPECT_NEAR (offset.x, 0.25f, 1.0e-5f);
}

TEST (PixelAlignedHelpersTest, DrawPhysicalImageSkipsInvalidImagesAndEmptyClips)
{
    juce::Image target (juce::Image::ARGB, 10, 10, true);
    juce::Image source (juce::Image::ARGB, 20, 20, true);
    source.clear (source.getBounds(), juce::Colours::green);
    {
        juce::Graphics g (target);
        // A null image must leave the target untouched, as the transparent pixel shows.
        drawPhysicalImage (g, juce::Image(), 2.0f, {});
        EXPECT_TRUE (target.getPixelAt (5, 5).isTransparent());

        // The empty clip has to be undone by restoreState, or it would also swallow the last draw,
        // which is meant to show.
        g.saveState();
        g.reduceClipRegion (juce::Rectangle<int>());
        drawPhysicalImage (g, source, 2.0f, {});
        g.restoreState();
        EXPECT_TRUE (target.getPixelAt (5, 5).isTransparent());

        drawPhysicalImage (g, source, 2.0f, {});
    }
    // 20 device pixels at scale 2 cover 10 logical pixels.
    EXPECT_TRUE (coloursNear (target.getPixelAt (9, 9), juce::Colours::green));
}

} // namespace orvanta::test
