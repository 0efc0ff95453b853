#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace orvanta
{

/** Where the editor puts each child of its content root, in logical pixels.
    A pure computation of the rectangles from the few facts that decide them,
    so the layout can be checked without building the editor. */
struct EditorLayout
{
    struct Input
    {
        /** Always the content root's local bounds. */
        juce::Rectangle<int> area;
        bool fullscreen = false;
        bool stereoShown = false;
        bool lufsShown = false;
        bool referenceStripShown = false;
        int sideColumnWidth = 180;
    };

    /** A component's place; `shown` false means it is hidden and its bounds
        are left as they were. */
    struct Slot
    {
        juce::Rectangle<int> bounds;
        bool shown = false;
    };

    Slot header, footer, hintBar, view, referenceStrip, divider, lufsPanel, stereoPanel;

    /** The overlays, placed relative to the area in both modes. */
    juce::Rectangle<int> backdrop, preferencesPanel, calibrationPanel, aboutPanel, performanceDisplay, gameOverlay;

    static EditorLayout compute (const Input& input);

    static constexpr int kHintBarHeight = 24;
    static constexpr int kHeaderHeight = 40;
    static constexpr int kFooterHeight = 52;
    static constexpr int kReferenceStripHeight = 56;
    static constexpr int kSideMargin = 12;
    static constexpr int kDividerWidth = 5;
    static constexpr int kLufsPanelHeight = 240;
    static constexpr int kMinSideColumnWidth = 160;
    static constexpr int kMaxSideColumnWidth = 320;
};

} // namespace orvanta
