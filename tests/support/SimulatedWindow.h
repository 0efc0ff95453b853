#pragma once

// A stand-in for the window a view lives in, to check partial repaints: it
// keeps the picture "on screen" and repaints only what the view invalidated,
// as a real window does. After any frame that picture must equal a full paint.
// A window on a scaled display (a UI scale of 1.25, a HiDPI screen) keeps the
// picture in device pixels and repaints the device pixels that contain an
// invalidated area, as JUCE's peers do.

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <algorithm>
#include <cstring>

namespace orvanta::test
{

/** The size in device pixels of a component shown at `scale`. */
inline juce::Rectangle<int> deviceBounds (const juce::Component& c, float scale)
{
    return { std::max (1, juce::roundToInt ((float) c.getWidth() * scale)),
             std::max (1, juce::roundToInt ((float) c.getHeight() * scale)) };
}

/** Paints the whole component into a transparent image of its size, `scale`
    device pixels to a logical one. */
inline juce::Image paintInFull (juce::Component& c, float scale = 1.0f)
{
    const auto size = deviceBounds (c, scale);
    juce::Image image (juce::Image::ARGB, size.getWidth(), size.getHeight(), true);
    juce::Graphics g (image);
    if (scale != 1.0f)
        g.addTransform (juce::AffineTransform::scale (scale));
    c.paintEntireComponent (g, false);
    return image;
}

/** Exact equality of two pictures, reporting the first pixel that differs. */
inline ::testing::AssertionResult samePicture (const juce::Image& a, const juce::Image& b)
{
    if (a.getBounds() != b.getBounds())
        return ::testing::AssertionFailure() << "sizes differ";
    const juce::Image::BitmapData pa (a, juce::Image::BitmapData::readOnly);
    const juce::Image::BitmapData pb (b, juce::Image::BitmapData::readOnly);
    for (int y = 0; y < a.getHeight(); ++y)
    {
        if (std::memcmp (pa.getLinePointer (y), pb.getLinePointer (y), (size_t) (a.getWidth() * pa.pixelStride)) == 0)
            continue;
        for (int x = 0; x < a.getWidth(); ++x)
            if (pa.getPixelColour (x, y) != pb.getPixelColour (x, y))
                return ::testing::AssertionFailure()
                       << "pixel " << x << ", " << y << " is " << pa.getPixelColour (x, y).toDisplayString (true)
                       << " on screen, " << pb.getPixelColour (x, y).toDisplayString (true) << " in full";
    }
    return ::testing::AssertionSuccess();
}

/** Installed as the view's cached image (JUCE routes every repaint of a
    component through it), it records what the view invalidates and, on
    present(), repaints only that region of the picture it keeps. Install it
    with attachTo(); the view owns it from then on. */
class SimulatedWindow : public juce::CachedComponentImage
{
public:
    explicit SimulatedWindow (juce::Component& c, float displayScale = 1.0f)
        : view (c), scale (displayScale), screen (juce::Image::ARGB, deviceBounds (c, displayScale).getWidth(),
                                                  deviceBounds (c, displayScale).getHeight(), true)
    {
    }

    /** Installs a window on the (visible, laid out) component, shows its full
        picture and forgets the repaint that installing caused. */
    static SimulatedWindow& attachTo (juce::Component& c, float displayScale = 1.0f)
    {
        auto* window = new SimulatedWindow (c, displayScale);
        c.setCachedComponentImage (window);
        window->screen = paintInFull (c, displayScale);
        window->forget();
        return *window;
    }

    void paint (juce::Graphics&) override {}
    bool invalidateAll() override
    {
        dirty.add (view.getLocalBounds());
        ++wholeRepaints;
        return true;
    }
    bool invalidate (const juce::Rectangle<int>& area) override
    {
        dirty.add (area);
        ++partialRepaints;
        return true;
    }
    void releaseResources() override {}

    /** Paints the invalidated region into the kept picture, as one frame. A
        window the component was resized in starts from a blank picture of the
        new size (the resize invalidated the whole component). */
    void present()
    {
        if (dirty.isEmpty())
            return;
        const auto size = deviceBounds (view, scale);
        if (screen.getBounds() != size)
            screen = juce::Image (juce::Image::ARGB, size.getWidth(), size.getHeight(), true);

        juce::RectangleList<int> devicePixels;
        for (const auto& r : dirty)
            devicePixels.add (r * scale);
        juce::Graphics g (screen);
        g.reduceClipRegion (devicePixels);
        if (scale != 1.0f)
            g.addTransform (juce::AffineTransform::scale (scale));
        view.paintEntireComponent (g, false);
        dirty.clear();
    }

    void forget()
    {
        dirty.clear();
        wholeRepaints = partialRepaints = 0;
    }

    /** Pixels of the view the pending repaints cover. */
    long dirtyPixels() const
    {
        long covered = 0;
        for (const auto& r : dirty)
            covered += (long) r.getWidth() * r.getHeight();
        return covered;
    }

    juce::Component& view;
    const float scale;
    juce::Image screen;
    juce::RectangleList<int> dirty;
    int wholeRepaints = 0;
    int partialRepaints = 0;
};

} // namespace orvanta::test
