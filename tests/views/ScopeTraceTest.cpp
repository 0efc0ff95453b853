#include "views/ScopeTrace.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <gtest/gtest.h>

#include <random>

namespace orvanta::test
{

// A block left stale by one kind of write shows as a column of the envelope
// drawn from values it no longer holds: every kind of write is followed by
// ranges of every length and alignment, checked against a search of every pos.
TEST (ScopeTraceTest, ExtremesFollowEveryKindOfWrite)
{
    std::mt19937 rng (5);
    std::uniform_real_distribution<float> value (-1.0f, 1.0f);
    ScopeTrace trace;
    const int n = 24000 + 37; // a short last block
    trace.assign (n, 0.25f);

    int mismatches = 0;
    const auto check = [&] (const char* after)
    {
        std::uniform_int_distribution<int> start (0, n - 1);
        std::uniform_int_distribution<int> length (1, 4000);
        for (int i = 0; i < 400; ++i)
        {
            const int from = i < 3 ? (i == 2 ? n - 1 : 0) : start (rng);
            const int to = i == 0 ? n : std::min (n, from + (i < 3 ? 1 : length (rng)));
            const auto got = trace.extremes (from, to);
            const auto want = juce::FloatVectorOperations::findMinAndMax (trace.data() + from, to - from);
            if ((got.getStart() != want.getStart() || got.getEnd() != want.getEnd()) && ++mismatches <= 5)
                ADD_FAILURE() << "after " << after << ", [" << from << ", " << to << "): " << got.getStart() << ".."
                              << got.getEnd() << " against " << want.getStart() << ".." << want.getEnd();
        }
    };

    check ("assign");
    // A tick's run of samples, a single sample standing out, the trace's last pos.
    for (int p = 5000; p < 5768; ++p)
        trace.set (p, value (rng));
    trace.set (12345, 3.0f);
    trace.set (n - 1, -3.0f);
    check ("set");
    trace.set (12345, 0.0f); // the block's extreme written over
    check ("an extreme written over");
    trace.rotateLeft (777);
    check ("rotateLeft");
    for (int p = 0; p < n; p += 3)
        trace.set (p, value (rng));
    check ("sets all over");
    trace.fill (-0.5f);
    check ("fill");
    trace.assign (1000, 0.0f);
    trace.set (999, 1.0f);
    EXPECT_EQ (trace.extremes (0, 1000), juce::Range<float> (0.0f, 1.0f));
    EXPECT_EQ (mismatches, 0);
}

} // namespace orvanta::test
