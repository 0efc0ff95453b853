/*
 * Checks when a plug-in editor may hold on to the keyboard: only wrapper types that a host embeds
 * count as hosted, and for those a mouse click sets the engaged flag, which lasts until the global
 * focus moves outside the editor.
 */
#include "editor/KeyboardEngagement.h"

#include "support/UiTestHelpers.h"

#include <gtest/gtest.h>

namespace orvanta::test
{

TEST (KeyboardEngagementTest, OnlyPlugInHostsNeedTheClick)
{
    using W = juce::AudioProcessor::WrapperType;
    EXPECT_FALSE (KeyboardEngagement::isHostedWrapper (W::wrapperType_Standalone));
    EXPECT_FALSE (KeyboardEngagement::isHostedWrapper (W::wrapperType_Undefined));
    EXPECT_TRUE (KeyboardEngagement::isHostedWrapper (W::wrapperType_VST3));
    EXPECT_TRUE (KeyboardEngagement::isHostedWrapper (W::wrapperType_AudioUnit));
}

// A click engages; focus inside the editor keeps it; focus elsewhere or
// nowhere ends it.
TEST (KeyboardEngagementTest, AClickEngagesUntilTheFocusLeavesTheEditor)
{
    juce::Component editor, child, elsewhere;
    editor.addAndMakeVisible (child);
    KeyboardEngagement engagement (editor, true);
    EXPECT_TRUE (engagement.hosted);
    EXPECT_FALSE (engagement.engaged);

    // The click lands on the child, so engaging does not depend on hitting the editor component
    // itself.
    engagement.mouseDown (makeMouseEvent (child, { 2.0f, 2.0f }));
    EXPECT_TRUE (engagement.engaged);

    engagement.globalFocusChanged (&child);
    EXPECT_TRUE (engagement.engaged);
    engagement.globalFocusChanged (&editor);
    EXPECT_TRUE (engagement.engaged);

    engagement.globalFocusChanged (&elsewhere);
    EXPECT_FALSE (engagement.engaged);

    // Engages again first: the flag is already false at this point, and a null focus would
    // otherwise prove nothing.
    engagement.mouseDown (makeMouseEvent (editor, { 2.0f, 2.0f }));
    engagement.globalFocusChanged (nullptr);
    EXPECT_FALSE (engagement.engaged);
}

} // namespace orvanta::test
