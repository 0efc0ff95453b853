#include "views/OscilloscopeMath.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace orvanta::test
{

TEST (OscilloscopeMathTest, ModuloIsNeverNegative)
{
    struct Case
    {
        juce::int64 value;
        int divisor;
        int expected;
    };
    for (const auto& c : { Case { 7, 5, 2 }, Case { -1, 5, 4 }, Case { -5, 5, 0 }, Case { -11, 5, 4 },
                           Case { 0, 1, 0 }, Case { (juce::int64) 1 << 40, 1048576, 0 } })
        EXPECT_EQ (wrapIndex (c.value, c.divisor), c.expected) << c.value << " mod " << c.divisor;

    struct DoubleCase
    {
        double value;
        double divisor;
        double expected;
    };
    constexpr double inf = std::numeric_limits<double>::infinity();
    for (const auto& c : { DoubleCase { 33.5, 32.0, 1.5 }, DoubleCase { -0.5, 32.0, 31.5 },
                           DoubleCase { 64.0, 32.0, 0.0 }, DoubleCase { inf, 32.0, 0.0 },
                           DoubleCase { std::nan (""), 4.0, 0.0 }, DoubleCase { 3.0, 0.0, 0.0 },
                           // A tiny negative remainder would round up to the divisor itself.
                           DoubleCase { -1.0e-18, 4.0, 0.0 } })
    {
        const double r = wrapValue (c.value, c.divisor);
        EXPECT_DOUBLE_EQ (r, c.expected) << c.value << " mod " << c.divisor;
        EXPECT_TRUE (r >= 0.0 && (c.divisor <= 0.0 || r < c.divisor));
    }
}

TEST (OscilloscopeMathTest, SplitsEachChannelMode)
{
    struct Case
    {
        int mode;
        float left, right;
        float primary, secondary;
    };
    for (const auto& c : { Case { 0, 1.0f, 0.0f, 0.5f, 0.5f }, Case { 0, 0.25f, -0.25f, 0.0f, 0.25f },
                           Case { 1, 1.0f, 0.0f, 1.0f, 0.0f }, Case { 3, 1.0f, 0.0f, 0.5f, 0.5f },
                           Case { 7, 1.0f, 0.0f, 0.5f, 0.5f }, Case { -1, 0.0f, 1.0f, 0.5f, -0.5f } })
    {
        ScopeSplitState state;
        const auto s = splitScopeSample (state, c.mode, c.left, c.right);
        EXPECT_FLOAT_EQ (s.primary, c.primary) << "mode " << c.mode;
        EXPECT_FLOAT_EQ (s.secondary, c.secondary) << "mode " << c.mode;
    }
}

TEST (OscilloscopeMathTest, TonalTransientSplitFollowsOnsetsAndSteadyTones)
{
    ScopeSplitState state;
    // A loud onset after silence is almost all transient...
    auto s = splitScopeSample (state, 2, 0.8f, 0.8f);
    EXPECT_GT (s.primary / 0.8f, 0.95f);
    EXPECT_NEAR (s.primary + s.secondary, 0.8f, 1.0e-6f);
    // ...and a steady level moves to the tonal part as the slow envelope catches up.
    for (int i = 0; i < 30000; ++i)
        s = splitScopeSample (state, 2, 0.8f, 0.8f);
    EXPECT_LT (s.primary, 0.01f);
    EXPECT_NEAR (s.secondary, 0.8f, 0.01f);
}

TEST (OscilloscopeMathTest, NonFiniteInputAndStateCountAsZero)
{
    constexpr float nan = std::numeric_limits<float>::quiet_NaN();
    constexpr float inf = std::numeric_limits<float>::infinity();
    constexpr float big = std::numeric_limits<float>::max();
    for (int mode = 0; mode < 4; ++mode)
    {
        ScopeSplitState state { nan, inf };
        for (const auto& [l, r] : { std::pair { nan, 0.5f }, std::pair { inf, -inf }, std::pair { big, big } })
        {
            const auto s = splitScopeSample (state, mode, l, r);
            EXPECT_TRUE (std::isfinite (s.primary) && std::isfinite (s.secondary)) << "mode " << mode;
            if (mode == 2) // the only mode with envelopes
                EXPECT_TRUE (std::isfinite (state.fast) && std::isfinite (state.slow));
        }
    }
}

} // namespace orvanta::test
