#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

namespace orvanta::test
{

/** Installed as a component's cached image, it records what the component
    asks to repaint: whole-component repaints and the areas of partial ones.
    The component must be visible, or JUCE drops the requests before they get
    here. It paints nothing: remove it before rendering the component. */
class RepaintRecorder : public juce::CachedComponentImage
{
public:
    /** Installs a recorder on `c` (which owns it) and returns it. */
    static RepaintRecorder& installOn (juce::Component& c)
    {
        auto* recorder = new RepaintRecorder();
        c.setCachedComponentImage (recorder);
        recorder->clear(); // installing repaints the whole component
        return *recorder;
    }

    void paint (juce::Graphics&) override {}
    bool invalidateAll() override
    {
        ++wholeRepaints;
        return true;
    }
    bool invalidate (const juce::Rectangle<int>& area) override
    {
        areas.push_back (area);
        return true;
    }
    void releaseResources() override {}

    void clear()
    {
        wholeRepaints = 0;
        areas.clear();
    }

    /** The union of every partial repaint. */
    juce::Rectangle<int> partialUnion() const
    {
        juce::Rectangle<int> u;
        for (const auto& a : areas)
            u = u.isEmpty() ? a : u.getUnion (a);
        return u;
    }

    int wholeRepaints = 0;
    std::vector<juce::Rectangle<int>> areas;
};

} // namespace orvanta::test
