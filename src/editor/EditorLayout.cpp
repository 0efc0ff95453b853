/*
 * Turns the area and the visibility flags into one rectangle per slot, without touching a
 * component. Fullscreen is plain arithmetic; the normal mode builds nested flex boxes, lays them
 * out once from the root and copies the results into the slots. The overlays follow in both modes.
 */
#include "editor/EditorLayout.h"

namespace orvanta
{

namespace
{
/** What juce::FlexBox gives a component: each edge truncated toward zero. */
juce::Rectangle<int> truncated (juce::Rectangle<float> r)
{
    // Truncating edges, not sizes, keeps neighbours touching: left 100.6 and right 151.2 become
    // 100 and 151, a width of 51, where truncating the width of 50.6 would give 50.
    return juce::Rectangle<int>::leftTopRightBottom ((int) r.getX(), (int) r.getY(), (int) r.getRight(),
                                                     (int) r.getBottom());
}

juce::FlexItem fixedHeight (float height)
{
    return juce::FlexItem().withHeight (height);
}
} // namespace

EditorLayout EditorLayout::compute (const Input& input)
{
    // Slots start hidden, so each branch fills in only what it shows.
    EditorLayout layout;
    const auto area = input.area;
    const int x = area.getX(), y = area.getY(), w = area.getWidth(), h = area.getHeight();

    if (input.fullscreen)
    {
        layout.hintBar = { { x, y + h - kHintBarHeight, w, kHintBarHeight }, true };
        layout.view = { { x, y, w, juce::jmax (h - kHintBarHeight, 0) }, true };
    }
    else
    {
        const bool sideColumn = input.stereoShown || input.lufsShown;

        juce::FlexBox side;
        side.flexDirection = juce::FlexBox::Direction::column;
        if (input.lufsShown && input.stereoShown)
        {
            side.items.add (fixedHeight ((float) kLufsPanelHeight));
            side.items.add (juce::FlexItem().withFlex (1.0f));
        }
        else if (sideColumn)
        {
            side.items.add (juce::FlexItem().withFlex (1.0f));
        }

        juce::FlexBox mainRow;
        mainRow.flexDirection = juce::FlexBox::Direction::row;
        mainRow.items.add (juce::FlexItem().withFlex (1.0f));
        if (sideColumn)
        {
            mainRow.items.add (juce::FlexItem().withWidth ((float) kDividerWidth));
            // The item refers to the box itself, so the nested boxes must outlive the layout call,
            // and their items hold the results. The width is used as given, with no clamping here.
            mainRow.items.add (juce::FlexItem (side).withWidth ((float) input.sideColumnWidth));
        }

        juce::FlexBox content;
        content.flexDirection = juce::FlexBox::Direction::column;
        content.items.add (fixedHeight ((float) kHeaderHeight));
        content.items.add (juce::FlexItem (mainRow).withFlex (1.0f));
        if (input.referenceStripShown)
            content.items.add (fixedHeight ((float) kReferenceStripHeight));
        content.items.add (fixedHeight ((float) kFooterHeight));

        juce::FlexBox root;
        root.flexDirection = juce::FlexBox::Direction::column;
        // For a width of 1000 and a side column of 180, the content spans 12 to 988, the view 12
        // to 803 and the divider 803 to 808. The hint bar has no margin and keeps the full width.
        root.items.add (juce::FlexItem (content).withFlex (1.0f).withMargin (
            juce::FlexItem::Margin (0.0f, (float) kSideMargin, 0.0f, (float) kSideMargin)));
        root.items.add (fixedHeight ((float) kHintBarHeight));

        // Lays out the nested boxes too; every currentBounds below is valid only after this.
        root.performLayout (area.toFloat());

        layout.header = { truncated (content.items.getFirst().currentBounds), true };
        layout.view = { truncated (mainRow.items.getFirst().currentBounds), true };
        if (input.referenceStripShown)
            layout.referenceStrip = { truncated (content.items[2].currentBounds), true };
        // The footer's index is 2 without the reference strip and 3 with it, so it is taken as the
        // last item.
        layout.footer = { truncated (content.items.getLast().currentBounds), true };
        layout.hintBar = { truncated (root.items[1].currentBounds), true };

        if (sideColumn)
        {
            layout.divider = { truncated (mainRow.items[1].currentBounds), true };
            if (input.lufsShown && input.stereoShown)
            {
                layout.lufsPanel = { truncated (side.items[0].currentBounds), true };
                layout.stereoPanel = { truncated (side.items[1].currentBounds), true };
            }
            else if (input.lufsShown)
            {
                layout.lufsPanel = { truncated (side.items[0].currentBounds), true };
            }
            else
            {
                layout.stereoPanel = { truncated (side.items[0].currentBounds), true };
            }
        }
    }

    layout.backdrop = area;
    // A width of 1000 puts the panel at 372 to 992, 8 pixels short of the right edge.
    layout.preferencesPanel = { w - 628, 36, 620, 550 };
    layout.calibrationPanel = { w - 628, 36, 620, 450 };
    layout.aboutPanel = { x + w / 2 - 180, y + h / 2 - 150, 360, 300 };
    layout.performanceDisplay = { 2, 2, 210, 178 };
    layout.gameOverlay = area;
    return layout;
}

} // namespace orvanta
