#pragma once

// A stand-in for the window a view lives in, to check partial repaints: it
// keeps the picture "on screen" and repaints only what the view invalidated,
// as a real window does. After any frame that picture must equal a full paint.

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <algorithm>
#include <cstring>

namespace orvanta::test
{

/** Paints the whole component into a transparent image of its size. */
inline juce::Image paintInFull (juce::Component& c)
{
    juce::Image image (juce::Image::ARGB, c.getWidth(), c.getHeight(), true);
    juce::Graphics g (image);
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
    explicit SimulatedWindow (juce::Component& c)
        : view (c), screen (juce::Image::ARGB, std::max (1, c.getWidth()), std::max (1, c.getHeight()), true)
    {
    }

    /** Installs a window on the (visible, laid out) component, shows its full
        picture and forgets the repaint that installing caused. */
    static SimulatedWindow& attachTo (juce::Component& c)
    {
        auto* window = new SimulatedWindow (c);
        c.setCachedComponentImage (window);
        window->screen = paintInFull (c);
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

    /** Paints the invalidated region into the kept picture, as one frame. */
    void present()
    {
        if (dirty.isEmpty())
            return;
        juce::Graphics g (screen);
        g.reduceClipRegion (dirty);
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
    juce::Image screen;
    juce::RectangleList<int> dirty;
    int wholeRepaints = 0;
    int partialRepaints = 0;
};

} // namespace orvanta::test
