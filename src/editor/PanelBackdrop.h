#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace orvanta
{

/** The transparent, full-size layer behind an open panel: it paints nothing
    and turns every mouse press outside the panel into `onClick` (the owner
    closes the panel with it). Message thread only. */
class PanelBackdrop : public juce::Component
{
public:
    PanelBackdrop();
    ~PanelBackdrop() override;

    /** Called on every mouse press that reaches the backdrop; may be empty. */
    std::function<void()> onClick;

    void mouseDown (const juce::MouseEvent&) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PanelBackdrop)
};

} // namespace orvanta
