/*
 * Exercises a registry of hints that tells one listener which hint is on top, or the default
 * content when there are none. Adding a hint returns a move-only style of ownership: the handle
 * keeps the hint registered until it is reset, reassigned or destroyed. The fixture records each
 * report as "label/text", so tests can check both the content and the number of reports. Lifetime
 * tests cover handles that outlive the manager and a listener that adds hints while it is being
 * called.
 */
#include "ui/HintManager.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace orvanta::test
{

class HintManagerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        manager = std::make_unique<HintManager>();
        manager->setListener ([this] (const HintManager::HintContent& c) { heard.push_back (c.label + "/" + c.text); });
        manager->setDefaultContent ("HOVER", "To see tooltips");
        // Setting the listener and the default content each cause a report; dropping them lets
        // tests count only their own.
        heard.clear();
    }

    juce::String last() const { return heard.empty() ? juce::String() : heard.back(); }

    // Held by pointer so that a test can destroy the manager while handles still exist.
    std::unique_ptr<HintManager> manager;
    std::vector<juce::String> heard;
};

TEST_F (HintManagerTest, AnEmptyManagerReportsTheDefaultContent)
{
    HintManager fresh;
    std::vector<juce::String> got;
    fresh.setListener ([&] (const HintManager::HintContent& c) { got.push_back (c.label + "/" + c.text); });
    // A new listener is told the current content at once; with no default set, label and text are
    // both empty.
    ASSERT_EQ (got.size(), 1u);
    EXPECT_EQ (got.back(), "/");

    fresh.setDefaultContent ("HOVER", "To see tooltips");
    ASSERT_EQ (got.size(), 2u);
    EXPECT_EQ (got.back(), "HOVER/To see tooltips");
}

TEST_F (HintManagerTest, HigherPriorityWinsAndEqualsKeepTheirOrder)
{
    auto a = manager->addHint ("A", "a", HintManager::kHoverPriority);
    EXPECT_EQ (last(), "A/a");
    auto b = manager->addHint ("B", "b", HintManager::kHoverPriority);
    EXPECT_EQ (last(), "A/a"); // the first registered among equals stays on top
    auto n = manager->addHint ("N", "n", HintManager::kNoticePriority);
    EXPECT_EQ (last(), "N/n");
    auto low = manager->addHint ("L", "l", 10);
    EXPECT_EQ (last(), "N/n");

    // Removing the top hint reveals the next by priority, then by age: N, A, B, L, and last the
    // default.
    n.reset();
    EXPECT_EQ (last(), "A/a");
    a.reset();
    EXPECT_EQ (last(), "B/b");
    b.reset();
    EXPECT_EQ (last(), "L/l");
    low.reset();
    EXPECT_EQ (last(), "HOVER/To see tooltips");
    EXPECT_EQ (manager->getNumHints(), 0);
}

TEST_F (HintManagerTest, ReassigningAHandleRegistersTheNewHintBeforeRemovingTheOld)
{
    auto handle = manager->addHint ("OLD", "old", HintManager::kHoverPriority);
    heard.clear();

    // The right-hand side runs first, so both hints exist for a moment. The old one wins the tie
    // as the earlier of equals, hence a report of OLD before the assignment removes it and NEW is
    // reported.
    handle = manager->addHint ("NEW", "new", HintManager::kHoverPriority);
    ASSERT_EQ (heard.size(), 2u);
    EXPECT_EQ (heard[0], "OLD/old");
    EXPECT_EQ (heard[1], "NEW/new");
    EXPECT_EQ (manager->getNumHints(), 1);

    handle.reset();
    EXPECT_EQ (manager->getNumHints(), 0);
}

TEST_F (HintManagerTest, MovedHandlesOwnTheirHintOnce)
{
    auto first = manager->addHint ("A", "a", HintManager::kHoverPriority);
    HintManager::Handle moved (std::move (first));
    EXPECT_TRUE (first.isEmpty());
    EXPECT_FALSE (moved.isEmpty());

    heard.clear();
    first.reset(); // the moved-from handle owns nothing
    EXPECT_TRUE (heard.empty());
    EXPECT_EQ (manager->getNumHints(), 1);

    {
        // Takes over the hint and removes it when the block ends, without an explicit reset.
        HintManager::Handle scoped;
        scoped = std::move (moved);
        EXPECT_TRUE (moved.isEmpty());
    }
    EXPECT_EQ (manager->getNumHints(), 0);
    EXPECT_EQ (last(), "HOVER/To see tooltips");
}

TEST_F (HintManagerTest, ResettingTwiceOrAnEmptyHandleCallsNobodyTheSecondTime)
{
    auto handle = manager->addHint ("A", "a", HintManager::kHoverPriority);
    handle.reset();
    const auto count = heard.size();
    handle.reset();
    EXPECT_EQ (heard.size(), count);

    HintManager::Handle empty;
    // An id of -1 marks a handle that owns nothing.
    EXPECT_EQ (empty.getId(), -1);
    empty.reset();
    EXPECT_EQ (heard.size(), count);
}

TEST_F (HintManagerTest, IdsAreNeverReused)
{
    auto a = manager->addHint ("A", "a", 20);
    const auto firstId = a.getId();
    a.reset();
    auto b = manager->addHint ("B", "b", 20);
    // With reused ids, a stale handle could remove a hint that belongs to someone else.
    EXPECT_NE (b.getId(), firstId);
}

TEST_F (HintManagerTest, HandlesOutliveTheirManagerSafely)
{
    // Run under the address sanitizer this proves no freed memory is touched.
    auto a = manager->addHint ("A", "a", HintManager::kHoverPriority);
    auto b = std::make_unique<HintManager::Handle> (manager->addHint ("B", "b", HintManager::kNoticePriority));
    HintManager::Handle c;
    c = manager->addHint ("C", "c", 5);

    // The handles now refer to a manager that is gone. They are released below in three ways: by
    // reset, by destruction and by assigning an empty handle.
    manager.reset();
    heard.clear();

    a.reset();
    b.reset();
    c = HintManager::Handle();
    EXPECT_TRUE (heard.empty());
}

TEST_F (HintManagerTest, AListenerMayPostHintsWhileBeingTold)
{
    std::vector<HintManager::Handle> posted;
    // Adding X reports A again, because A outranks priority 1. Without this flag the listener
    // would post another hint for each report and recurse without end.
    bool posting = false;
    manager->setListener ([&] (const HintManager::HintContent& c) {
        if (c.label == "A" && ! posting)
        {
            posting = true;
            posted.push_back (manager->addHint ("X", "x", 1));
        }
    });
    auto a = manager->addHint ("A", "a", 20);
    EXPECT_EQ (manager->getNumHints(), 2);
    EXPECT_EQ (manager->getTopContent().label, "A");
}

} // namespace orvanta::test
