#include "views/ScopeEnvelopePainter.h"

#include <gtest/gtest.h>

#include <random>

namespace orvanta::test
{

namespace
{
struct EnvelopeCase
{
    const char* name;
    int columns;
    float centre;
    float halfHeight; // of the envelope around the centre
    float wander;     // how far tops and bottoms stray from it, column to column
    int gapEvery;     // a column without a vertex every so many (0: none)
};

std::vector<ScopeEnvelopeColumn> makeEnvelope (const EnvelopeCase& c, int firstX, std::mt19937& rng)
{
    std::uniform_real_distribution<float> stray (-c.wander, c.wander);
    std::vector<ScopeEnvelopeColumn> columns;
    for (int i = 0; i < c.columns; ++i)
    {
        if (c.gapEvery > 0 && i % c.gapEvery == c.gapEvery - 1)
            continue;
        const float top = c.centre - c.halfHeight + stray (rng);
        const float bottom = std::max (top + 1.0f, c.centre + c.halfHeight + stray (rng));
        columns.push_back ({ (float) (firstX + i), top, bottom });
    }
    return columns;
}

// What the oscilloscope drew before: JUCE filling and stroking the envelope's path.
void paintPlainly (juce::Graphics& g, const std::vector<ScopeEnvelopeColumn>& columns, juce::Colour colour)
{
    juce::Path path;
    path.startNewSubPath (columns.front().x, columns.front().top);
    for (size_t i = 1; i < columns.size(); ++i)
        path.lineTo (columns[i].x, columns[i].top);
    for (auto it = columns.rbegin(); it != columns.rend(); ++it)
        path.lineTo (it->x, it->bottom);
    path.closeSubPath();
    g.setColour (colour);
    g.fillPath (path);
    g.strokePath (path, juce::PathStrokeType (1.0f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
}

juce::Image backdrop (int width, int height)
{
    // Something to blend over: traces overlap in the trace image.
    juce::Image image (juce::Image::ARGB, width, height, true);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if ((x / 3 + y / 5) % 4 == 0)
                image.setPixelAt (x, y, juce::Colour ((juce::uint8) (x * 7), (juce::uint8) (y * 3), 90, (juce::uint8) 140));
    return image;
}

// The pixels of `painted` that differ from what painting the whole envelope
// unclipped gave (`whole`) within the clip, or from `before` outside it. A
// clip's first and last columns are left out where they stand inside the
// image: JUCE puts the edges of a path cut by the clip's side there, and
// they come out a shade off (the oscilloscope draws them again from a wider
// clip).
int differingPixels (const juce::Image& painted, const juce::Image& whole, const juce::Image& before,
                     juce::Rectangle<int> clip, juce::String& first)
{
    int count = 0;
    for (int y = 0; y < painted.getHeight(); ++y)
        for (int x = 0; x < painted.getWidth(); ++x)
        {
            const bool inside = clip.contains (x, y);
            if (inside && ((x == clip.getX() && x > 0) || (x == clip.getRight() - 1 && x < painted.getWidth() - 1)))
                continue;
            const auto expected = (inside ? whole : before).getPixelAt (x, y);
            if (painted.getPixelAt (x, y) != expected && count++ == 0)
                first = "(" + juce::String (x) + ", " + juce::String (y) + ") "
                        + painted.getPixelAt (x, y).toDisplayString (true) + " / " + expected.toDisplayString (true);
        }
    return count;
}
} // namespace

class ScopeEnvelopePainterTest : public ::testing::TestWithParam<EnvelopeCase>
{
};

// Every pixel as JUCE's own fill and stroke of the whole path give it,
// whether the clip holds the whole envelope, its ends, or a few columns in
// its middle (a tick's), and whether the colour is opaque or not.
TEST_P (ScopeEnvelopePainterTest, PaintsWhatFillingAndStrokingThePathPaints)
{
    const auto& c = GetParam();
    constexpr int width = 160, height = 300;
    std::mt19937 rng (7);
    for (int round = 0; round < 12; ++round)
    {
        const int firstX = round % 3 == 0 ? 0 : 5 + round;
        const auto columns = makeEnvelope (c, firstX, rng);
        ASSERT_FALSE (columns.empty());
        const int lastX = (int) columns.back().x;
        const juce::Rectangle<int> clips[] = {
            { 0, 0, width, height },
            { firstX + 6, 0, 7, height },                  // a tick's few columns
            { firstX + 3, 0, 1, height },                  // one column
            { std::max (0, firstX - 2), 0, 6, height },    // the left end
            { std::max (0, lastX - 3), 0, 6, height },     // the right end
            { firstX + 10, 0, width - firstX - 10, height }, // on past the right end (a write head's)
            { firstX + 4, (int) c.centre - 20, 9, 40 },    // a clip cut in height too
        };
        const auto colour = round % 2 == 0 ? juce::Colour (0x9933ccff) : juce::Colour (0xff80ff40);
        const auto before = backdrop (width, height);
        auto whole = before.createCopy();
        {
            juce::Graphics g (whole);
            paintPlainly (g, columns, colour);
        }
        for (const auto& clip : clips)
        {
            auto painted = before.createCopy();
            {
                juce::Graphics g (painted);
                g.reduceClipRegion (clip);
                paintScopeEnvelope (g, columns, colour);
            }
            juce::String first;
            ASSERT_EQ (differingPixels (painted, whole, before, clip, first), 0)
                << "round " << round << ", clip " << clip.toString() << ", first at " << first;
        }
    }
}

INSTANTIATE_TEST_SUITE_P (
    Envelopes, ScopeEnvelopePainterTest,
    ::testing::Values (EnvelopeCase { "tall", 40, 150.0f, 120.0f, 6.0f, 0 },
                       EnvelopeCase { "tallAndRagged", 40, 150.0f, 100.0f, 40.0f, 0 },
                       EnvelopeCase { "thin", 40, 150.0f, 3.0f, 2.0f, 0 },
                       EnvelopeCase { "tallWithGaps", 60, 140.0f, 110.0f, 8.0f, 4 },
                       EnvelopeCase { "cutByTheImage", 40, 40.0f, 140.0f, 10.0f, 0 },
                       EnvelopeCase { "fractionalEnds", 40, 150.5f, 99.7f, 0.3f, 0 }),
    [] (const ::testing::TestParamInfo<EnvelopeCase>& info) { return std::string (info.param.name); });

} // namespace orvanta::test
