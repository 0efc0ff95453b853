/*
 * Checks a floating-point comparison against a table of default-tolerance cases, then against
 * tolerances passed by the caller. Infinities match only with the same sign, and NaN matches
 * nothing, itself included.
 */
#include "ui/ApproximatelyEqual.h"

#include <gtest/gtest.h>

#include <limits>

namespace
{
struct Case
{
    double a, b;
    bool equal;
};

TEST (ApproximatelyEqualTest, FollowsTheRelativeAndAbsoluteRule)
{
    constexpr auto eps = std::numeric_limits<double>::epsilon();
    constexpr auto inf = std::numeric_limits<double>::infinity();
    const auto nan = std::numeric_limits<double>::quiet_NaN();

    // With the defaults, a relative difference of one epsilon passes and four fail; near zero, one
    // smallest normal double passes and four fail.
    const Case cases[] = {
        { -6.02, -6.02 * (1.0 + eps / 2), true }, // negative values get a positive tolerance
        { -100.0, -100.0 * (1.0 + 4 * eps), false },
        { 1.0, 1.0 + eps, true },
        { 1.0, 1.0 + 4 * eps, false },
        { 0.0, std::numeric_limits<double>::min(), true },
        { 0.0, 4 * std::numeric_limits<double>::min(), false },
        { inf, inf, true },
        { inf, -inf, false },
        { nan, nan, false },
        { nan, 0.0, false },
    };

    for (const auto& c : cases)
        EXPECT_EQ (orvanta::approximatelyEqual (c.a, c.b), c.equal) << c.a << " vs " << c.b;
}

TEST (ApproximatelyEqualTest, TakesAGivenTolerance)
{
    // The third argument bounds the absolute difference: 0.04 is within 0.05, 0.06 is not.
    EXPECT_TRUE (orvanta::approximatelyEqual (-6.02f, -6.06f, 0.05f));
    EXPECT_FALSE (orvanta::approximatelyEqual (-6.02f, -6.08f, 0.05f));
    // With no absolute allowance, the relative one decides: 0.001 of about 1000 covers the
    // difference of 1.
    EXPECT_TRUE (orvanta::approximatelyEqual (1000.0f, 1001.0f, 0.0f, 0.001f));
}
} // namespace
