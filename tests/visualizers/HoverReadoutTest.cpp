/*
 * Checks what the plot shows under the pointer: the frequency, level and note texts, where the
 * readout box goes, the band and piano key tables, and the bell drawn while auditioning a
 * frequency. Formatting and geometry are free or static functions tested with tables of input and
 * expected output. Two types keep state: the audition, which must be begun before updates have an
 * effect, and the readout text, which rebuilds its rows only when an input has changed.
 */
#include "visualizers/AuditionOverlay.h"
#include "visualizers/BandHints.h"
#include "visualizers/HoverReadout.h"
#include "visualizers/PianoStrip.h"

#include "ui/MonoTypefaces.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace orvanta::test
{

namespace
{
/** A string with "¢" written as its UTF-8 bytes. */
juce::String utf8 (const char* text) { return juce::String::fromUTF8 (text); }
} // namespace

TEST (HoverReadoutFormat, FrequencyTruncatesHertzAndRoundsKilohertz)
{
    // Below 1000 Hz the fraction is cut, so 999.6 stays 999 Hz and never reads 1000 Hz. From 1000
    // Hz on, two decimals are rounded: 12345.6 gives 12.35 and 19999 gives 20.00.
    const struct { float hz; const char* text; } cases[] = {
        { 999.6f, "999 Hz" }, { 20.0f, "20 Hz" },         { 1000.0f, "1.00 kHz" },
        { 12345.6f, "12.35 kHz" }, { 19999.0f, "20.00 kHz" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (HoverReadout::formatFrequency (c.hz), c.text) << c.hz;
}

TEST (HoverReadoutFormat, LevelHasOneDecimal)
{
    EXPECT_EQ (HoverReadout::formatLevel (-12.34f), "-12.3 dB");
    EXPECT_EQ (HoverReadout::formatLevel (0.0f), "0.0 dB");
    EXPECT_EQ (HoverReadout::formatLevel (2.76f), "2.8 dB");
}

TEST (HoverReadoutFormat, NoteNamesWithCents)
{
    // Cents are 1200 x log2 (f / note), rounded: 445 Hz is 19.6 cents above A4 and shows +20,
    // while 466 Hz is 0.6 below A#4 and shows -1. A deviation that rounds to zero adds no suffix.
    // 8 Hz lies about 38 cents under C-1, the lowest note, and gives an empty string, as does 0
    // Hz, which has no logarithm.
    const struct { float hz; const char* text; } cases[] = {
        { 440.0f, "A4" },
        { 445.0f, "A4 +20\xc2\xa2" },
        { 435.0f, "A4 -20\xc2\xa2" },
        { 466.0f, "A#4 -1\xc2\xa2" },
        { 8.18f, "C-1 +1\xc2\xa2" },
        { 261.6256f, "C4" },
        { 27.5f, "A0" },
        { 8.0f, "" },
        { 0.0f, "" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (noteNameForFrequency (c.hz), utf8 (c.text)) << c.hz;

    EXPECT_EQ (noteNameForFrequency (std::nanf ("")), juce::String());
}

TEST (HoverReadoutFormat, CentSignIsOneCharacterFromUtf8)
{
    const auto sign = HoverReadout::centSign();
    // Asserted first, because the next line indexes the character.
    ASSERT_EQ (sign.length(), 1);
    EXPECT_EQ ((int) sign[0], 0xA2);

    // Written back as UTF-8 it is the two bytes C2 A2, not a Latin-1 byte.
    const auto bytes = noteNameForFrequency (445.0f).toStdString();
    // Guards the two reads counted back from the end, which would underflow on a shorter string.
    ASSERT_GE (bytes.size(), 2u);
    EXPECT_EQ ((unsigned char) bytes[bytes.size() - 2], 0xC2);
    EXPECT_EQ ((unsigned char) bytes[bytes.size() - 1], 0xA2);
}

TEST (HoverReadoutFormat, AuditionLabelHasOneDecimal)
{
    // The same cut below 1000 Hz as in the hover readout, but one decimal above it: 12345 Hz is
    // 12.3 kHz here and would be 12.35 kHz there.
    const struct { float hz; const char* text; } cases[] = {
        { 1000.0f, "1.0 kHz" }, { 999.9f, "999 Hz" }, { 12345.0f, "12.3 kHz" }, { 20.0f, "20 Hz" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (formatAuditionLabel (c.hz), c.text) << c.hz;
}

TEST (HoverReadoutFormat, MeasuredWidthIgnoresSpacesAndGrowsWithText)
{
    const auto font = monoFont (14.0f);
    EXPECT_EQ (measureTextWidth (font, ""), 0);
    EXPECT_EQ (measureTextWidth (font, "   "), 0);
    const int one = measureTextWidth (font, "A");
    EXPECT_GT (one, 0);
    // Widths are whole numbers, so four letters need not measure exactly four times one letter;
    // more than three times is enough to show growth.
    EXPECT_GT (measureTextWidth (font, "AAAA"), 3 * one);
    // Leading and trailing spaces are whitespace glyphs and do not count.
    EXPECT_EQ (measureTextWidth (font, "  A  "), one);
}

TEST (HoverReadoutPlacement, BoxFlipsAndStaysInsideThePlot)
{
    // The box stands 12 to the right of the pointer and its bottom 8 above it: x = 300 + 12, y =
    // 300 - 77 - 8 = 215. At x = 800 it would end at 958, beyond the plot's right edge at 840, so
    // it flips to 800 - 146 - 12 = 642. At y = 40 the top would be -45 and is held at 24.
    const juce::Rectangle<float> plot (40.0f, 24.0f, 800.0f, 400.0f);
    const float w = 146.0f, h = 77.0f;
    const struct { float x, y, boxX, boxY; } cases[] = {
        { 300.0f, 300.0f, 312.0f, 215.0f },      // right of and above the pointer
        { 800.0f, 300.0f, 800.0f - w - 12.0f, 215.0f }, // near the right edge: to the left
        { 300.0f, 40.0f, 312.0f, 24.0f },        // near the top: held at the plot's top
        { 45.0f, 300.0f, 57.0f, 215.0f },
        { 100.0f, 40.0f, 112.0f, 24.0f },
    };
    for (const auto& c : cases)
    {
        const auto box = HoverReadout::placeBox ({ c.x, c.y }, w, h, plot);
        EXPECT_FLOAT_EQ (box.getX(), c.boxX) << c.x << ", " << c.y;
        EXPECT_FLOAT_EQ (box.getY(), c.boxY) << c.x << ", " << c.y;
        EXPECT_TRUE (plot.contains (box)) << c.x << ", " << c.y;
    }

    // A plot narrower than the box: the left edge wins.
    const auto squeezed = HoverReadout::placeBox ({ 60.0f, 100.0f }, w, h, { 40.0f, 24.0f, 100.0f, 400.0f });
    // Flipped to the left the box would start at 60 - 146 - 12 = -98, so it is held at 40 and runs
    // past the plot's right edge at 140.
    EXPECT_FLOAT_EQ (squeezed.getX(), 40.0f);
}

TEST (BandTable, EdgesCentresAndQ)
{
    // Bands include their lower edge and exclude their upper one: 79.99 Hz is band 0 and 80 Hz is
    // band 1. Frequencies outside 20 Hz to 20 kHz give -1, and 20000 Hz itself is already outside.
    const struct { float hz; int band; } lookups[] = {
        { 19.99f, -1 }, { 20.0f, 0 }, { 79.99f, 0 }, { 80.0f, 1 }, { 300.0f, 2 }, { 1000.0f, 3 },
        { 2000.0f, 4 }, { 6000.0f, 5 }, { 12000.0f, 6 }, { 19999.0f, 6 }, { 20000.0f, -1 },
    };
    for (const auto& l : lookups)
        EXPECT_EQ (bandIndexForFrequency (l.hz), l.band) << l.hz;
    EXPECT_EQ (bandIndexForFrequency (std::nanf ("")), -1);

    // The centre is the arithmetic mean of the edges and Q is the centre over the width. For 20 to
    // 80 Hz that is 50 and 50 / 60 = 0.8333; for 80 to 300 Hz it is 190 and 190 / 220 = 0.8636.
    const struct { const char* name; float centre, q; } bands[] = {
        { "Sub", 50.0f, 0.8333f },   { "Low", 190.0f, 0.8636f },   { "Low-Mid", 450.0f, 1.5f },
        { "Mid", 1300.0f, 0.9286f }, { "Hi-Mid", 4000.0f, 1.0f }, { "High", 9000.0f, 1.5f },
        { "Air", 16000.0f, 2.0f },
    };
    // The table above is indexed up to kNumFrequencyBands, so it needs a row for a band added
    // there, in the same order.
    for (int i = 0; i < kNumFrequencyBands; ++i)
    {
        const auto& band = frequencyBands()[(size_t) i];
        EXPECT_STREQ (band.name, bands[i].name);
        EXPECT_FLOAT_EQ (band.centreHz(), bands[i].centre);
        EXPECT_NEAR (band.q(), bands[i].q, 1.0e-4f);
    }
}

TEST (PianoKeyGeometry, BlackKeysAndKeyEdges)
{
    using namespace PianoKeys;
    // In C++ -1 % 12 is -1, so notes below zero need their remainder brought into 0..11 before it
    // can be compared with the black keys.
    EXPECT_FALSE (isBlackKey (-1)); // remainder 11
    EXPECT_TRUE (isBlackKey (-2));  // remainder 10
    EXPECT_FALSE (isBlackKey (60));
    EXPECT_TRUE (isBlackKey (61));
    EXPECT_TRUE (isBlackKey (70));
    EXPECT_FALSE (isBlackKey (71));

    EXPECT_FLOAT_EQ (noteToFrequency (69.0f), 440.0f);
    // Between two white keys the edge lies half a semitone from either note; next to a black key
    // the white key reaches to that key's own pitch. C (60) therefore spans notes 59.5 to 61, and
    // D (62) spans 61 to 63.
    EXPECT_FLOAT_EQ (keyLowerEdgeHz (60), noteToFrequency (59.5f)); // B below is white
    EXPECT_FLOAT_EQ (keyUpperEdgeHz (60), noteToFrequency (61.0f)); // C# is black
    EXPECT_FLOAT_EQ (keyLowerEdgeHz (62), noteToFrequency (61.0f));
    EXPECT_FLOAT_EQ (keyUpperEdgeHz (62), noteToFrequency (63.0f));
    EXPECT_FLOAT_EQ (keyUpperEdgeHz (64), noteToFrequency (64.5f)); // E-F
}

TEST (FrequencyAuditionCurve, QFromHeightAndBellShape)
{
    // Q falls linearly from 10 at the top to 0.5 at the bottom, so half the height gives 10 - 9.5
    // / 2 = 5.25. Heights outside the plot are clamped to these ends.
    EXPECT_FLOAT_EQ (qFromY (0.0f, 400.0f), 10.0f);
    EXPECT_FLOAT_EQ (qFromY (200.0f, 400.0f), 5.25f);
    EXPECT_FLOAT_EQ (qFromY (400.0f, 400.0f), 0.5f);
    EXPECT_FLOAT_EQ (qFromY (-50.0f, 400.0f), 10.0f);
    EXPECT_FLOAT_EQ (qFromY (900.0f, 400.0f), 0.5f);

    DisplayRange range; // 20 Hz .. 20 kHz, -90 .. +3 dB
    const juce::Rectangle<float> plot (40.0f, 24.0f, 800.0f, 400.0f);
    FrequencyAudition audition;
    // Pointer positions include the plot's offset, whereas frequencyToX counts from the plot's
    // left edge, hence the added getX().
    const float x1k = plot.getX() + range.frequencyToX (1000.0f, plot.getWidth());
    audition.begin ({ x1k, plot.getY() }, plot, range);
    ASSERT_TRUE (audition.active);
    EXPECT_NEAR (audition.frequencyHz, 1000.0f, 1.0f);
    EXPECT_FLOAT_EQ (audition.q, 10.0f);
    EXPECT_EQ (audition.label, formatAuditionLabel (audition.frequencyHz));
    EXPECT_GT (audition.labelWidth, 8);

    // The bell peaks at 0 dB over its centre and falls to the floor far away.
    const auto bounds = audition.responseCurve.getBounds();
    // The curve's coordinates start at the plot's corner, so no offset is added: 0 dB is at (1 -
    // 90 / 93) x 400, about 12.9.
    const float zeroDbY = (1.0f - (0.0f - range.minDb) / (range.maxDb - range.minDb)) * plot.getHeight();
    EXPECT_NEAR (bounds.getY(), zeroDbY, 3.0f); // the nearest of 256 logarithmic samples
    EXPECT_FLOAT_EQ (bounds.getBottom(), plot.getHeight());
    EXPECT_NEAR (bounds.getX(), 0.0f, 1.0e-3f);
    EXPECT_NEAR (bounds.getRight(), plot.getWidth(), 1.0e-3f);
    // The curve is a filled shape: a point 5 pixels under the peak is inside it at 1 kHz but
    // outside at 100 Hz, where the narrow bell has already dropped.
    EXPECT_TRUE (audition.responseCurve.contains (range.frequencyToX (1000.0f, 800.0f), zeroDbY + 5.0f));
    EXPECT_FALSE (audition.responseCurve.contains (range.frequencyToX (100.0f, 800.0f), zeroDbY + 5.0f));

    // Dragging beyond the plot clamps; the far corner is the top frequency at Q 0.5.
    audition.update ({ 5000.0f, 5000.0f }, plot, range);
    EXPECT_FLOAT_EQ (audition.frequencyHz, range.maxFreq);
    EXPECT_FLOAT_EQ (audition.q, 0.5f);
    EXPECT_EQ (audition.label, "20.0 kHz");

    audition.clear();
    EXPECT_FALSE (audition.active);
    EXPECT_TRUE (audition.responseCurve.isEmpty());
    EXPECT_EQ (audition.label, "20.0 kHz"); // left as it was
    audition.update ({ x1k, plot.getY() }, plot, range);
    EXPECT_FALSE (audition.active); // an inactive overlay ignores moves
    // The pointer is back at the plot's top, which would have set Q to 10 had the move been taken.
    EXPECT_FLOAT_EQ (audition.q, 0.5f);
}

TEST (FrequencyAuditionCurve, LinearAxisMapsTheDragLinearly)
{
    DisplayRange range;
    range.frequencyScale = DisplayRange::kLinear;
    const juce::Rectangle<float> plot (0.0f, 0.0f, 1000.0f, 100.0f);
    FrequencyAudition audition;
    // Needed before the update, which does nothing on an inactive audition.
    audition.begin ({ 0.0f, 50.0f }, plot, range);
    audition.update ({ 500.0f, 50.0f }, plot, range);
    EXPECT_NEAR (audition.frequencyHz, 20.0f + (20000.0f - 20.0f) * 0.5f, 0.5f);
    EXPECT_FLOAT_EQ (audition.q, 5.25f);
}

TEST (FrequencyAuditionCurve, DragFollowsTheAxisExactlyOnBothScales)
{
    // The centre while dragging is the axis frequency at the clamped x: linear
    // minFreq + span x t, logarithmic minFreq x 2^(t x octaves), then clamped.
    const juce::Rectangle<float> plot (40.0f, 24.0f, 733.0f, 300.0f);
    for (const auto scale : { DisplayRange::kLogarithmic, DisplayRange::kLinear })
    {
        DisplayRange range;
        // Uneven limits and a plot width of 733 make float rounding show, which round numbers
        // could hide.
        range.minFreq = 7.0f;
        range.maxFreq = 23000.0f;
        range.updateOctaveSpan();
        range.frequencyScale = scale;

        FrequencyAudition audition;
        audition.begin (plot.getCentre(), plot, range);
        for (const float dx : { -30.0f, 0.0f, 0.37f, 101.3f, 366.5f, 700.01f, 732.9f, 733.0f, 900.0f })
        {
            const float x = plot.getX() + dx;
            audition.update ({ x, plot.getY() + 10.0f }, plot, range);
            const float t = juce::jlimit (0.0f, plot.getWidth(), x - plot.getX()) / plot.getWidth();
            const float f = range.isLinear() ? range.minFreq + (range.maxFreq - range.minFreq) * t
                                             : range.minFreq * std::pow (2.0f, t * range.octaveSpan);
            // This is an exact comparison, so the expected value has to be computed in float with
            // the same steps as the audition. A formula that is equal on paper may differ in the
            // last bit.
            EXPECT_EQ (audition.frequencyHz, juce::jlimit (range.minFreq, range.maxFreq, f)) << dx << " " << scale;
        }
    }
}

TEST (HoverReadoutText, RemadeOnlyWhenFrequencyLevelOrTextScaleChange)
{
    HoverReadout::Text text;
    // Compares the cached rows, font height, row height and widest row with values worked out
    // afresh from the same inputs. It catches an update that reports a change but leaves one of
    // them stale.
    auto expectRowsFor = [&] (float hz, float dB, float scale)
    {
        EXPECT_EQ (text.getRow (0), HoverReadout::formatFrequency (hz));
        EXPECT_EQ (text.getRow (1), HoverReadout::formatLevel (dB));
        EXPECT_EQ (text.getRow (2), noteNameForFrequency (hz));
        const auto font = monoFont (HoverReadout::Text::kFontHeight * scale);
        EXPECT_FLOAT_EQ (text.getFont().getHeight(), font.getHeight());
        EXPECT_EQ (text.getRowHeight(), (int) std::ceil (font.getHeight()));
        int widest = 0;
        for (int k = 0; k < 3; ++k)
            widest = std::max (widest, measureTextWidth (font, text.getRow (k)));
        EXPECT_EQ (text.getWidestRow(), widest);
    };

    EXPECT_TRUE (text.update (440.0f, -12.25f, 1.0f));
    expectRowsFor (440.0f, -12.25f, 1.0f);
    EXPECT_FALSE (text.update (440.0f, -12.25f, 1.0f));

    // Each of the next three updates changes a single argument, so a comparison that left one out
    // would return false here.
    EXPECT_TRUE (text.update (12345.0f, -12.25f, 1.0f));
    expectRowsFor (12345.0f, -12.25f, 1.0f);
    EXPECT_TRUE (text.update (12345.0f, 2.0f, 1.0f));
    expectRowsFor (12345.0f, 2.0f, 1.0f);
    EXPECT_TRUE (text.update (12345.0f, 2.0f, 1.5f));
    expectRowsFor (12345.0f, 2.0f, 1.5f);
    EXPECT_FALSE (text.update (12345.0f, 2.0f, 1.5f));

    // A NaN level is never taken as unchanged.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    EXPECT_TRUE (text.update (12345.0f, nan, 1.5f));
    // NaN compares unequal even to itself, so the repeated call rebuilds the text again.
    EXPECT_TRUE (text.update (12345.0f, nan, 1.5f));
}

} // namespace orvanta::test
