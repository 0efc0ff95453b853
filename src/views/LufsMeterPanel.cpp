/*
 * Draws a loudness side panel from polled readings and lets the user pick the mode, the target and
 * one marked maximum. A tick copies ten values from the source into `readings` and invalidates the
 * areas whose values changed; painting then works from `readings`, `layout`, the scale, the target
 * and the mode. `resized` has to run before painting or hit testing means anything, because both
 * take their rectangles from `layout`. Block and row order is a shared contract between
 * `processNewSamples`, `resized` and the paint methods, which match entries by index. Setters for
 * stored settings stay silent, while pill clicks and finished target drags report through the two
 * callbacks.
 */
#include "views/LufsMeterPanel.h"

#include "ui/ApproximatelyEqual.h"
#include "ui/Contrast.h"
#include "ui/MonoTypefaces.h"
#include "ui/ThemePalette.h"

#include <cmath>
#include <cstring>

namespace orvanta
{

namespace
{
constexpr const char* kResetIconPath =
    "M12 5V1L7 6l5 5V7c3.31 0 6 2.69 6 6s-2.69 6-6 6-6-2.69-6-6H4c0 4.42 3.58 8 8 8s8-3.58 8-8-3.58-8-8-8z";

constexpr float kMinScale = -60.0f;
// The minimum stops at 6 so that adding the smallest span of 6 still lands on kMaxScale, 12.
// Raising either number alone would let `setScaleRange` produce a maximum above 12.
constexpr float kMaxScaleMin = 6.0f;
constexpr float kMinScaleSpan = 6.0f;
constexpr float kMaxScale = 12.0f;
constexpr float kMinTarget = -40.0f;
constexpr float kMaxTarget = 0.0f;

// Layout, logical pixels.
constexpr int kMargin = 6;
constexpr int kHeaderHeight = 22;
constexpr int kResetSize = 18;
constexpr int kPillGap = 4;
constexpr int kLabelGap = 6;
constexpr int kSeparatorGap = 5;
constexpr int kContentGap = 6;
constexpr int kMeterWidth = 48;
// These limits follow from the sizes in `resized`. Compact: two blocks of 44, a gap of 8 and five
// of 35 make 271, plus three rows of 34 with two gaps of 3 make 108, together 379. Roomy: 312 +
// 126 = 438, which is 379 + 59. Change a size there and these need recomputing.
constexpr int kGrowFrom = 379;   // content heights up to here use the compact sizes
constexpr float kGrowSpan = 59.0f; // ...and from kGrowFrom + this the roomy ones
constexpr int kRowGap = 3;

// The bar within the meter column.
constexpr float kBarLeft = 32.0f;
// The integrated marker reaches 5 pixels above and below its level, so this inset keeps it inside
// the meter column, and so inside the repainted strip, even at the ends of the scale.
constexpr float kBarInsetY = 6.0f;
// Taken off the column width to get the bar width: a 48 pixel column gives a bar 14 wide, from x =
// 32 to 46, leaving 2 pixels on its right. It has to stay at least kBarLeft or the bar would run
// out of its column.
constexpr float kBarWidthMargin = 34.0f;
constexpr float kBarCorner = 2.0f;

// Target drag: 0.5 LU per 4 pixels.
constexpr float kDragPixelsPerStep = 4.0f;
// Eight pixels of travel make 1 LU. The label shows one decimal, so half steps stay visible.
constexpr float kDragStepLu = 0.5f;

// Equal to the 14 pixel height of the tick label boxes, so labels at this spacing do not overlap.
constexpr float kMinTickSpacing = 14.0f;
// In relative mode, ticks closer than this to the target's number are dropped, since both are
// written in the same strip left of the bar.
constexpr float kTickLabelClearance = 9.0f;

const juce::String kHoverText ("M=400ms  |  S=3s  |  I=gated  |  LRA=EBU 3342");

// Rejects NaN and infinities as well as the floor. The initial -100 in `Readings` lies below the
// -99.5 limit, so the panel shows "--" until a real value arrives.
bool hasReading (float v) { return std::isfinite (v) && v > LufsMeterPanel::kNoReadingDb; }

juce::String oneDecimal (float v) { return juce::String (v, 1); }

juce::String formatValue (float v) { return hasReading (v) ? oneDecimal (v) : juce::String ("--"); }

juce::String targetDragText (float target) { return "LU target " + oneDecimal (target) + " LUFS  |  also in Meters tab"; }

/** Width of a text in a font, rounded up. */
int textWidth (const juce::Font& font, const juce::String& text)
{
    // Rounding down could make the box a fraction too narrow, and `drawText` would then shorten
    // the text with an ellipsis.
    return (int) std::ceil (font.getStringWidthFloat (text));
}

/** A value's text colour on its backdrop. The status colours are the same
    in every theme; as text they are shaded towards the theme's text where the
    backdrop washes them out (green and orange on the Light theme's white, red
    on the dark backgrounds). */
juce::Colour valueTextColour (juce::Colour colour, juce::Colour backdrop)
{
    // Matches on the exact colour value, so the dim and bright theme colours pass through
    // unchanged. A new status colour has to be added to this list to get the contrast treatment.
    for (const auto status : { LufsMeterPanel::kRed, LufsMeterPanel::kOrange, LufsMeterPanel::kGreen })
        if (colour == juce::Colour (status))
            return readableOn (colour, backdrop, ThemePalette::text);
    return colour;
}

/** Label on top, then value and unit centred as one line below it. */
void drawReadout (juce::Graphics& g, juce::Rectangle<int> area, const juce::String& label, const juce::Font& labelFont,
                  juce::Colour labelColour, const juce::String& value, const juce::Font& valueFont,
                  juce::Colour valueColour, const juce::String& unit, const juce::Font& unitFont, int gap)
{
    // The label takes its font height plus 4 pixels and the value line gets the rest: in a block
    // 44 high with a label font of height 14, the value starts 18 down and has 26 left. The clamps
    // keep heights from going negative in squeezed blocks.
    const int x = area.getX(), y = area.getY(), w = area.getWidth(), h = area.getHeight();
    const int a = (int) labelFont.getHeight();
    g.setFont (labelFont);
    g.setColour (labelColour);
    g.drawText (label, juce::Rectangle<int> (x, y, w, std::max (a + 4, 0)), juce::Justification::centred, true);

    const int valueTop = y + a + 4;
    const int valueHeight = std::max (h - a - 4, 0);
    const int vw = textWidth (valueFont, value);
    const int uw = textWidth (unitFont, unit);
    // Value, gap and unit are centred as one group. With w = 120, a value of 50, a gap of 6 and a
    // unit of 24, the spare 40 is halved and the value starts 20 in. A group wider than the area
    // starts left of it.
    const int vx = x + (w - gap - uw - vw) / 2;
    g.setFont (valueFont);
    g.setColour (valueColour);
    g.drawText (value, juce::Rectangle<int> (vx, valueTop, vw, valueHeight), juce::Justification::centredLeft, true);
    g.setFont (unitFont);
    g.setColour (ThemePalette::textDim);
    g.drawText (unit, juce::Rectangle<int> (vx + vw + gap, valueTop, uw, valueHeight),
                juce::Justification::centredLeft, true);
}
} // namespace

//==============================================================================
juce::String formatSignedLu (float d)
{
    if (! std::isfinite (d))
        return "--";
    // Rounds before the sign is chosen, so that the sign belongs to the number shown: -0.04
    // becomes zero here and reads "+0.0". Clearing the tiny remainder also removes a negative
    // zero, which passes the `>= 0` test and could otherwise print both signs.
    float r = std::round (d * 10.0f) / 10.0f;
    if (std::abs (r) < 0.0001f)
        r = 0.0f;
    return (r >= 0.0f ? "+" : "") + oneDecimal (r);
}

juce::Colour loudnessColour (float v)
{
    // Tests run from loud to quiet and the first match wins, so their order matters: -0.5 is red,
    // -5 orange, -14 green and -30 dim. Callers pass the absolute reading even in relative mode,
    // so moving the target does not recolour a value.
    if (! hasReading (v))
        return ThemePalette::textDim;
    if (v >= -1.0f)
        return juce::Colour (LufsMeterPanel::kRed);
    if (v >= -8.0f)
        return juce::Colour (LufsMeterPanel::kOrange);
    if (v >= -23.0f)
        return juce::Colour (LufsMeterPanel::kGreen);
    return ThemePalette::textDim;
}

juce::Colour peakColour (float v)
{
    // Limits are inclusive: 0.0 is already red, -1.0 orange and -1.1 green. Unlike loudness, a
    // very low peak stays green; dim is left for a missing reading.
    if (! hasReading (v))
        return ThemePalette::textDim;
    if (v >= 0.0f)
        return juce::Colour (LufsMeterPanel::kRed);
    if (v >= -1.0f)
        return juce::Colour (LufsMeterPanel::kOrange);
    return juce::Colour (LufsMeterPanel::kGreen);
}

juce::Colour dynamicsColour (float v)
{
    // Runs the other way from the loudness colours, small values being the bad ones: 3.9 is red,
    // 4.0 orange and 8.0 green. The check for a reading has to come first, because -100 would
    // otherwise count as very small and turn red.
    if (! hasReading (v))
        return ThemePalette::textDim;
    if (v < 4.0f)
        return juce::Colour (LufsMeterPanel::kRed);
    if (v < 8.0f)
        return juce::Colour (LufsMeterPanel::kOrange);
    return juce::Colour (LufsMeterPanel::kGreen);
}

juce::Colour dcOffsetColour (float v)
{
    // A higher value means a larger offset: -35 is red, -50 orange and -70 green. Values at or
    // below the no-reading limit of -99.5 are dim rather than green.
    if (! hasReading (v))
        return ThemePalette::textDim;
    if (v >= -40.0f)
        return juce::Colour (LufsMeterPanel::kRed);
    if (v >= -60.0f)
        return juce::Colour (LufsMeterPanel::kOrange);
    return juce::Colour (LufsMeterPanel::kGreen);
}

//==============================================================================
LufsMeterPanel::ResetButton::ResetButton() : juce::Button ("LufsReset")
{
    setTooltip ("Reset integrated LUFS, max trackers and histogram");
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
    setClickingTogglesState (false);
    icon = juce::Drawable::parseSVGPath (kResetIconPath);
}

void LufsMeterPanel::ResetButton::paintButton (juce::Graphics& g, bool highlighted, bool down)
{
    g.setColour (down ? ThemePalette::textBright : highlighted ? ThemePalette::text : ThemePalette::textDim);
    const auto area = getLocalBounds().toFloat().reduced (1.0f);
    // A scale-to-fit transform needs a real area and a path with some extent, so a button squeezed
    // to nothing draws nothing.
    if (area.isEmpty() || icon.isEmpty())
        return;
    // `true` keeps the icon's proportions when the button is not square.
    g.fillPath (icon, icon.getTransformToScaleToFit (area, true));
}

//==============================================================================
LufsMeterPanel::LufsMeterPanel (ILufsSource& lufsSource)
    : AudioVisualizerBase (kFifoCapacity, kHistorySize),
      source (lufsSource),
      lufsPill ("LUFS", ThemePalette::textMuted, 12.0f),
      luPill ("LU", ThemePalette::textMuted, 12.0f)
{
    addAndMakeVisible (resetButton);
    // Only the source's meter resets: the marked maximum stays selected.
    resetButton.onClick = [this] { source.requestLoudnessReset(); };

    for (auto* pill : { &lufsPill, &luPill })
    {
        // The shared group makes the two pills exclusive: turning one on turns the other off.
        pill->setRadioGroupId (kPillRadioGroup);
        addAndMakeVisible (*pill);
    }
    // Matches the initial `relativeMode` of false. No notification is sent, as this is a starting
    // state and not a user's choice.
    lufsPill.setToggleState (true, juce::dontSendNotification);

    lufsPill.onClick = [this]
    {
        // A click on the pill of the current mode ends here, so the owner hears about real changes
        // only.
        if (! relativeMode)
            return;
        // Set before the callback runs, so an owner that asks `isRelativeMode` or calls
        // `setRelativeMode` from inside it already meets the new mode.
        relativeMode = false;
        if (onRelativeModeChanged)
            onRelativeModeChanged (false);
        repaint();
    };
    luPill.onClick = [this]
    {
        if (relativeMode)
            return;
        relativeMode = true;
        if (onRelativeModeChanged)
            onRelativeModeChanged (true);
        repaint();
    };

    updateTooltips();
}

LufsMeterPanel::~LufsMeterPanel()
{
    // Members are destroyed before the base class, so the timer is stopped here, while the
    // readings and layout a tick works on still exist.
    stopTimer();
    hint.reset();
}

//==============================================================================
void LufsMeterPanel::setScaleRange (float a, float b)
{
    // The minimum is settled first because the maximum depends on it. For (-3, 0) the minimum
    // stays -3 and the maximum is lifted to 3 to keep a span of 6; for (20, 30) the result is 6
    // and 12. That guaranteed span is what `levelToY` relies on when it divides by the range.
    a = std::isfinite (a) ? juce::jlimit (kMinScale, kMaxScaleMin, a) : kDefaultScaleMin;
    if (! std::isfinite (b))
        b = kDefaultScaleMax;
    b = b < a + kMinScaleSpan ? a + kMinScaleSpan : std::min (b, kMaxScale);

    if (approximatelyEqual (a, scaleMin) && approximatelyEqual (b, scaleMax))
        return;
    scaleMin = a;
    scaleMax = b;
    repaint();
}

void LufsMeterPanel::setRelativeReference (float x)
{
    // Used by stored settings and by the drag alike, so both get the same limits. It does not call
    // `onTargetChanged`; the end of a drag does that.
    x = std::isfinite (x) ? juce::jlimit (kMinTarget, kMaxTarget, x) : kDefaultTarget;
    if (approximatelyEqual (x, target))
        return;
    target = x;
    updateTooltips();
    // In absolute mode nothing painted depends on the target. The tooltips quote it in both modes,
    // so they are refreshed regardless.
    if (relativeMode)
        repaint();
}

void LufsMeterPanel::setRelativeMode (bool relative)
{
    // The pills are set before the early return, so they are brought in line with the mode even
    // when the mode itself does not change.
    lufsPill.setToggleState (! relative, juce::dontSendNotification);
    luPill.setToggleState (relative, juce::dontSendNotification);
    if (relative == relativeMode)
        return;
    relativeMode = relative;
    repaint();
}

void LufsMeterPanel::updateTooltips()
{
    const auto tip = "Absolute LUFS, or LU relative to " + oneDecimal (target) + " LUFS (set in Meters preferences)";
    lufsPill.setTooltip (tip);
    luPill.setTooltip (tip);
}

juce::String LufsMeterPanel::targetLabelText (int availableWidth) const
{
    // Candidates go from longest to shortest. At a target of -7 they are "TARGET -7.0 LUFS",
    // "TARGET -7.0", "-7.0 LUFS" and "-7.0". The measuring font has to be the one `paintContent`
    // draws with, or a text judged to fit could be cut off.
    const auto v = oneDecimal (target);
    const auto font = monoFontBold (10.0f);
    for (const auto& candidate : { "TARGET " + v + " LUFS", "TARGET " + v, v + " LUFS", v })
        if (font.getStringWidthFloat (candidate) <= (float) availableWidth)
            return candidate;
    return {};
}

bool LufsMeterPanel::hasTargetLabel() const
{
    // Dragging and the resize cursor depend on this, so the target can be grabbed only where its
    // label is actually drawn.
    return relativeMode && targetLabelText (layout.targetLabel.getWidth()).isNotEmpty();
}

juce::String LufsMeterPanel::formatLoudness (float value) const
{
    // Checked on the raw value before the target is subtracted, otherwise a missing reading of
    // -100 would show as "-93.0" at a target of -7. With that target, -14 reads "-7.0" and -5
    // reads "+2.0".
    if (! hasReading (value))
        return "--";
    return relativeMode ? formatSignedLu (value - target) : oneDecimal (value);
}

//==============================================================================
void LufsMeterPanel::processNewSamples (int)
{
    // The sample count is ignored: the numbers come from the source, which is polled here, not
    // from the panel's own buffer.
    Readings r;
    r.shortTerm = source.getShortTermLufs();
    r.integrated = source.getIntegratedLufs();
    r.dynamics = source.getPeakToShortTermRatio();
    r.crest = source.getCrestFactorDb();
    r.loudnessRange = source.getLoudnessRange();
    r.averageDynamics = source.getPeakToLoudnessRatio();
    r.momentaryMax = source.getMaxMomentaryLufs();
    r.shortTermMax = source.getMaxShortTermLufs();
    r.peakMax = source.getMaxPeakDb();
    r.dcOffset = source.getDcOffsetDb();

    // Only what changed is repainted: the bar for the short-term and integrated
    // values and the marked maximum, and each value's own block or row. Bitwise
    // comparison, so a NaN that stays NaN is no change.
    const auto differs = [] (float a, float b) { return std::memcmp (&a, &b, sizeof (float)) != 0; };
    // Pairs hold copies of the new and old values, so they stay valid after `readings` is
    // overwritten below. Entry i has to be the value shown in `layout.blocks[i]`, in the order
    // `paintReadoutBlocks` uses; a mismatch would repaint the wrong block and leave a stale number
    // on screen.
    const std::array<std::pair<float, float>, 7> blockValues {
        { { r.shortTerm, readings.shortTerm },
          { r.integrated, readings.integrated },
          { r.loudnessRange, readings.loudnessRange },
          { r.dynamics, readings.dynamics },
          { r.averageDynamics, readings.averageDynamics },
          { r.crest, readings.crest },
          { r.dcOffset, readings.dcOffset } }
    };
    // The index here is also the row index and the value of `selectedMaxTracker`: 0 momentary, 1
    // short-term, 2 peak.
    const std::array<std::pair<float, float>, 3> maxValues {
        { { r.momentaryMax, readings.momentaryMax },
          { r.shortTermMax, readings.shortTermMax },
          { r.peakMax, readings.peakMax } }
    };

    // Reads the old `readings` directly, so it has to come before the assignment on the next line.
    bool meterChanged = differs (r.shortTerm, readings.shortTerm) || differs (r.integrated, readings.integrated);
    readings = r;

    for (size_t i = 0; i < blockValues.size(); ++i)
        if (differs (blockValues[i].first, blockValues[i].second))
            repaint (layout.blocks[i]);

    for (size_t i = 0; i < maxValues.size(); ++i)
    {
        if (differs (maxValues[i].first, maxValues[i].second))
        {
            repaint (layout.maxRows[i]);
            // A maximum appears on the bar only while its row is selected; otherwise repainting
            // the row is enough.
            meterChanged = meterChanged || selectedMaxTracker == (int) i;
        }
    }

    if (meterChanged)
        repaint (meterRepaintArea());
}

juce::Rectangle<int> LufsMeterPanel::meterRepaintArea() const
{
    // The integrated marker's tip sits one pixel right of the bar and its base
    // five further, in the gap before the readout column.
    return layout.meterColumn.withWidth (layout.meterColumn.getWidth() + kContentGap);
}

//==============================================================================
void LufsMeterPanel::resized()
{
    // Built in a local and stored in one go at the end. Space is handed out in order: reset
    // button, pills, target label, then the two columns below the separator. The `min` and `max`
    // clamps let a tiny panel end up with empty rectangles instead of negative sizes.
    Layout l;
    auto inner = getLocalBounds().reduced (kMargin);
    const int innerWidth = inner.getWidth();
    auto header = inner.removeFromTop (std::min (kHeaderHeight, inner.getHeight()));

    const int s = std::min (kResetSize, header.getHeight());
    const auto slice = header.removeFromRight (std::min (innerWidth, s));
    l.resetButton = juce::Rectangle<int> (s, s).withCentre (slice.getCentre());

    const int pillHeight = std::min (kHeaderHeight, header.getHeight());
    const int pillY = header.getY() + (header.getHeight() - pillHeight) / 2;
    const int remaining = header.getWidth();
    // The first pill may take up to half of the width left of the reset button, and the second
    // then gets what remains, each capped at its ideal width. With 170 pixels left, LUFS may have
    // up to 83; if it needs only 50, LU may use up to 116.
    const int lufsWidth = std::min (std::max ((remaining - kPillGap) / 2, 0), lufsPill.getIdealWidth());
    l.lufsPill = { header.getX(), pillY, lufsWidth, pillHeight };
    const int luWidth = std::min (std::max (remaining - lufsWidth - kPillGap, 0), luPill.getIdealWidth());
    l.luPill = { l.lufsPill.getRight() + kPillGap, pillY, luWidth, pillHeight };
    const int labelX = l.luPill.getRight() + kLabelGap;
    // Whatever lies between the LU pill and the reset button, less a gap on both sides. It may be
    // zero wide, in which case no label fits and the target cannot be dragged.
    l.targetLabel = { labelX, pillY, std::max (0, slice.getX() - kLabelGap - labelX), pillHeight };

    l.separatorY = header.getBottom() + kSeparatorGap;
    const int contentTop = l.separatorY + 1 + kSeparatorGap + kContentGap;
    const int contentBottom = inner.getBottom() - kContentGap;
    // For a panel high enough to hold everything, the content starts at y = 45 and ends 12 above
    // the bottom, so this is the panel height less 57. The sizes below therefore start growing at
    // a height of 436 and stop at 495.
    const int j = std::max (0, contentBottom - contentTop);

    const int meterWidth = std::min (innerWidth, kMeterWidth);
    l.meterColumn = { inner.getX(), contentTop, meterWidth, j };
    const int readoutX = l.meterColumn.getRight() + kContentGap;
    l.readoutColumn = { readoutX, contentTop, std::max (0, inner.getRight() - readoutX), j };

    // 0 for the compact sizes, 1 for the roomy ones, and a blend in between: a content height of
    // 400 gives t = 21/59, about 0.36, and so rows of 36, large blocks of 46 and small blocks of
    // 37.
    const float t = juce::jlimit (0.0f, 1.0f, (float) (j - kGrowFrom) / kGrowSpan);
    const int m = juce::roundToInt (34.0f + 6.0f * t);
    const int o = juce::roundToInt (44.0f + 6.0f * t);
    const int p = juce::roundToInt (35.0f + 5.0f * t);
    const int q = juce::roundToInt (8.0f + 4.0f * t);
    // The readout stack takes its height first and the maximum rows get what is left. On a short
    // panel the stack is cut to the content height, so the lower blocks shrink and then become
    // empty, `removeFromTop` giving no more than remains.
    const int r = std::min (j, 2 * o + q + 5 * p);

    auto stack = l.readoutColumn.withHeight (r);
    l.blocks[0] = stack.removeFromTop (o);
    l.blocks[1] = stack.removeFromTop (o);
    stack.removeFromTop (q);
    for (size_t i = 2; i < l.blocks.size(); ++i)
        l.blocks[i] = stack.removeFromTop (p);

    // Anchored to the bottom of the content, so spare height on a tall panel opens up between the
    // blocks and the rows.
    const int maxArea = std::min (j - r, 3 * m + 2 * kRowGap);
    l.maxRowsArea = { readoutX, contentTop + j - maxArea, l.readoutColumn.getWidth(), maxArea };
    for (size_t i = 0; i < l.maxRows.size(); ++i)
        l.maxRows[i] = { readoutX, l.maxRowsArea.getY() + (int) i * (m + kRowGap), l.readoutColumn.getWidth(), m };

    layout = l;
    resetButton.setBounds (l.resetButton);
    lufsPill.setBounds (l.lufsPill);
    luPill.setBounds (l.luPill);
}

//==============================================================================
void LufsMeterPanel::mouseDown (const juce::MouseEvent& e)
{
    const auto pos = e.getPosition();
    // The start value is kept because the whole drag is calculated from it and `mouseUp` compares
    // against it.
    if (hasTargetLabel() && layout.targetLabel.contains (pos))
    {
        dragStartTarget = target;
        dragging = true;
        return;
    }

    for (int i = 0; i < (int) layout.maxRows.size(); ++i)
    {
        if (layout.maxRows[(size_t) i].contains (pos))
        {
            // A second click on the marked row clears the mark (-1). The whole panel is repainted
            // because up to two row backdrops and the line on the bar change together.
            selectedMaxTracker = selectedMaxTracker == i ? -1 : i;
            repaint();
            return;
        }
    }
}

void LufsMeterPanel::mouseDrag (const juce::MouseEvent& e)
{
    if (! dragging)
        return;
    // Distance is measured from where the button went down, not from the last event, so rounding
    // does not build up and returning to the start restores the old target. Upwards raises it: 10
    // pixels up is 2.5 steps, rounded to 3, which takes -7 to -5.5.
    const int dy = juce::roundToInt (e.position.y - e.mouseDownPosition.y);
    const float steps = std::round ((float) -dy / kDragPixelsPerStep);
    const float before = target;
    setRelativeReference (dragStartTarget + steps * kDragStepLu);
    // Movement within one step, or beyond the -40 and 0 limits, leaves the target alone and posts
    // no new hint.
    if (approximatelyEqual (before, target))
        return;
    if (hintManager != nullptr)
        postTargetHint();
}

void LufsMeterPanel::mouseUp (const juce::MouseEvent& e)
{
    if (! dragging)
        return;
    // Cleared before `updateHoverHint`, which keeps the resize cursor for as long as a drag is on.
    dragging = false;
    // Reported once per drag, so the owner stores the setting once rather
    // than at every step.
    if (! approximatelyEqual (target, dragStartTarget) && onTargetChanged)
        onTargetChanged (target);
    updateHoverHint (e.getPosition());
}

void LufsMeterPanel::mouseMove (const juce::MouseEvent& e) { updateHoverHint (e.getPosition()); }

void LufsMeterPanel::mouseEnter (const juce::MouseEvent& e) { updateHoverHint (e.getPosition()); }

void LufsMeterPanel::mouseExit (const juce::MouseEvent&)
{
    // An empty handle makes the next hover post its hint afresh. During a drag the pointer may
    // leave the panel, so the resize cursor is kept until the button is released.
    hint.reset();
    hintShowsTarget = false;
    if (! dragging)
        setMouseCursor (juce::MouseCursor::NormalCursor);
}

void LufsMeterPanel::postTargetHint()
{
    // Needs a hint manager; both callers check for one first.
    hint = hintManager->addHint ("DRAG", targetDragText (target), HintManager::kHoverPriority);
}

void LufsMeterPanel::updateHoverHint (juce::Point<int> position)
{
    const bool overTarget = hasTargetLabel() && layout.targetLabel.contains (position);
    // Set before the manager is checked, so the cursor works on a panel without hover help.
    setMouseCursor (overTarget || dragging ? juce::MouseCursor::UpDownResizeCursor : juce::MouseCursor::NormalCursor);

    // Mouse moves arrive in quick succession; a new hint is posted when the pointer crosses the
    // label's edge or when none is showing.
    if (hintManager == nullptr || (overTarget == hintShowsTarget && ! hint.isEmpty()))
        return;
    hintShowsTarget = overTarget;
    if (overTarget)
        postTargetHint();
    else
        hint = hintManager->addHint ("HOVER", kHoverText, HintManager::kHoverPriority);
}

//==============================================================================
juce::Rectangle<float> LufsMeterPanel::barBounds() const
{
    const auto c = layout.meterColumn.toFloat();
    return { c.getX() + kBarLeft, c.getY() + kBarInsetY, std::max (c.getWidth() - kBarWidthMargin, 0.0f),
             std::max (c.getHeight() - 2.0f * kBarInsetY, 0.0f) };
}

float LufsMeterPanel::levelToY (float level) const
{
    // Screen y grows downwards, so the level is measured up from the bottom. On a scale of -15 to
    // 2 with a bar 340 high, -6.5 is 8.5 of 17 and lands 170 above the bottom. Painters check for
    // a reading first, since clamping would place a missing one at the bottom as if it were real.
    const auto bar = barBounds();
    const float range = scaleMax - scaleMin;
    return bar.getBottom() - (juce::jlimit (scaleMin, scaleMax, level) - scaleMin) / range * bar.getHeight();
}

float LufsMeterPanel::tickStep() const
{
    const float range = scaleMax - scaleMin;
    // Written as a negation so that a NaN range is caught too.
    if (! (range > 0.0f))
        return 1.0f;
    const float barHeight = barBounds().getHeight();
    // Picks the finest step that leaves 14 pixels between ticks. With a range of 17 and a bar 100
    // high, 1 dB is about 5.9 pixels: steps 1 and 2 give 5.9 and 11.8, and 3 gives 17.6 and is
    // chosen. A bar too small for any of them falls back to 20.
    for (const float step : { 1.0f, 2.0f, 3.0f, 5.0f, 10.0f, 20.0f })
        if (step * barHeight / range >= kMinTickSpacing)
            return step;
    return 20.0f;
}

void LufsMeterPanel::paintContent (juce::Graphics& g)
{
    g.fillAll (ThemePalette::background);
    g.setColour (ThemePalette::border);
    g.fillRect (0, layout.separatorY, getWidth(), 1);

    if (relativeMode)
    {
        const auto text = targetLabelText (layout.targetLabel.getWidth());
        if (text.isNotEmpty())
        {
            g.setFont (monoFontBold (10.0f));
            g.setColour (ThemePalette::secondary.withAlpha ((juce::uint8) 0xe6));
            g.drawText (text, layout.targetLabel, juce::Justification::centredLeft, true);
        }
    }

    const auto bar = barBounds();
    g.setColour (ThemePalette::panelBackground);
    g.fillRoundedRectangle (bar, kBarCorner);
    g.setColour (ThemePalette::border.withAlpha ((juce::uint8) 0x66));
    g.drawRoundedRectangle (bar, kBarCorner, 1.0f);

    if (hasReading (readings.shortTerm))
    {
        const float y = levelToY (readings.shortTerm);
        // A level at or below the scale's minimum is clamped to the bottom edge and has no height
        // to fill.
        if (bar.getBottom() - y > 0.0f)
        {
            g.setColour (ThemePalette::primary);
            g.fillRoundedRectangle (bar.getX(), y, bar.getWidth(), bar.getBottom() - y, kBarCorner);
        }
    }

    // Drawn after the level fill, so that the target line and the marked maximum stay visible on
    // top of it.
    paintTargetAndScale (g, bar);

    if (hasReading (readings.integrated))
    {
        const float y = levelToY (readings.integrated);
        const float tipX = bar.getRight() + 1.0f;
        juce::Path marker;
        marker.addTriangle (tipX, y, tipX + 5.0f, y - 5.0f, tipX + 5.0f, y + 5.0f);
        g.setColour (ThemePalette::secondary);
        g.fillPath (marker);
    }

    paintReadoutBlocks (g);
    paintMaxRows (g);
}

void LufsMeterPanel::paintTargetAndScale (juce::Graphics& g, juce::Rectangle<float> bar)
{
    const auto column = layout.meterColumn;
    const bool inRange = scaleMin <= target && target <= scaleMax;
    const float ty = levelToY (target);
    // The target's number sits at this height. For a target off the scale that is the bar's end,
    // next to the arrow.
    const float labelY = juce::jlimit (bar.getY(), bar.getBottom(), ty);

    if (relativeMode)
    {
        auto markerColour = ThemePalette::secondary;
        if (inRange)
        {
            const float dashes[] = { 3.0f, 3.0f };
            g.setColour (ThemePalette::secondary.withAlpha ((juce::uint8) 0xd9));
            g.drawDashedLine ({ bar.getX(), ty, bar.getRight(), ty }, dashes, 2, 1.0f);
        }
        else
        {
            // An arrow at the end of the scale the target lies beyond.
            markerColour = ThemePalette::secondary.withAlpha ((juce::uint8) 0x99);
            const float cx = bar.getX() + bar.getWidth() / 2.0f;
            juce::Path arrow;
            if (target > scaleMax)
                arrow.addTriangle (cx - 3.5f, bar.getY() + 7.0f, cx + 3.5f, bar.getY() + 7.0f, cx, bar.getY() + 1.0f);
            else
                arrow.addTriangle (cx - 3.5f, bar.getBottom() - 7.0f, cx + 3.5f, bar.getBottom() - 7.0f, cx,
                                   bar.getBottom() - 1.0f);
            g.setColour (markerColour);
            g.fillPath (arrow);
        }
        g.setColour (markerColour);
        g.setFont (monoFontBold (11.0f));
        g.drawText (juce::String (juce::roundToInt (target)),
                    juce::Rectangle<int> (column.getX(), juce::roundToInt (labelY) - 7, 24, 14),
                    juce::Justification::centredRight, true);
    }

    // -1 means no mark, and the range test also guards the array index below.
    if (selectedMaxTracker >= 0 && selectedMaxTracker <= 2)
    {
        const float values[] = { readings.momentaryMax, readings.shortTermMax, readings.peakMax };
        const float value = values[selectedMaxTracker];
        if (hasReading (value))
        {
            const auto colour = selectedMaxTracker == 2 ? peakColour (value) : loudnessColour (value);
            const float y = levelToY (value);
            g.setColour (colour.withAlpha ((juce::uint8) 0x40));
            g.fillRect (bar.getX(), y - 1.5f, bar.getWidth(), 3.0f);
            g.setColour (colour.withAlpha ((juce::uint8) 0xd9));
            g.fillRect (bar.getX(), y - 0.5f, bar.getWidth(), 1.0f);
        }
    }

    // In relative mode ticks are counted from the target, so its own position is zero. On a scale
    // of -15 to 2 with a target of -7 and a step of 3, k runs from -2 to 3 and gives -6 to +9; in
    // absolute mode k runs from -5 to 0 and gives -15 to 0.
    const float offset = relativeMode ? target : 0.0f;
    const float step = tickStep();
    const int first = (int) std::ceil ((scaleMin - offset) / step);
    const int last = (int) std::floor ((scaleMax - offset) / step);
    g.setFont (monoFontLight (12.0f));
    for (int k = first; k <= last; ++k)
    {
        const float t = (float) k * step;
        const float y = levelToY (t + offset);
        if (y < bar.getY() - 1.0f || y > bar.getBottom() + 1.0f)
            continue;
        // This also drops the zero tick of relative mode when the target is on the scale, as the
        // target's own number stands there.
        if (relativeMode && std::abs (y - labelY) < kTickLabelClearance)
            continue;
        g.setColour (ThemePalette::border);
        g.fillRect (juce::Rectangle<float> ((float) column.getX() + 29.0f, y, 3.0f, 1.0f));
        const int value = juce::roundToInt (t);
        g.setColour (ThemePalette::scaleLabel);
        g.drawText ((value > 0 ? "+" : "") + juce::String (value),
                    juce::Rectangle<int> (column.getX(), juce::roundToInt (y) - 7, 24, 14),
                    juce::Justification::centredRight, true);
    }
}

void LufsMeterPanel::paintReadoutBlocks (juce::Graphics& g)
{
    const juce::String loudnessUnit = relativeMode ? "LU" : "LUFS";
    struct Block
    {
        const char* label;
        juce::String value;
        juce::String unit;
        juce::Colour colour;
    };
    // The order has to match `layout.blocks` and the value pairs in `processNewSamples`. Just the
    // two loudness values follow the mode; the others are differences or levels in their own
    // units, to which the target does not apply.
    const Block blocks[] = {
        { "SHORT TERM", formatLoudness (readings.shortTerm), loudnessUnit, loudnessColour (readings.shortTerm) },
        { "INTEGRATED", formatLoudness (readings.integrated), loudnessUnit, loudnessColour (readings.integrated) },
        { "LOUDNESS RANGE", formatValue (readings.loudnessRange), "LU", ThemePalette::textBright },
        { "DYNAMICS", formatValue (readings.dynamics), "LU", dynamicsColour (readings.dynamics) },
        { "AVG DYNAMICS", formatValue (readings.averageDynamics), "LU", dynamicsColour (readings.averageDynamics) },
        { "CREST", formatValue (readings.crest), "dB", dynamicsColour (readings.crest) },
        { "DC OFFSET", formatValue (readings.dcOffset), "dB", dcOffsetColour (readings.dcOffset) },
    };

    const float scale = ThemePalette::textScale;
    for (size_t i = 0; i < layout.blocks.size(); ++i)
    {
        const auto area = layout.blocks[i];
        // The first two blocks are the ones `resized` makes taller, so the larger fonts belong to
        // the same two indices.
        const bool large = i < 2;
        const bool highlighted = i == 1;
        if (highlighted)
        {
            g.setColour (ThemePalette::panelBackground);
            g.fillRoundedRectangle (juce::Rectangle<int> (area.getX() + 1, area.getY() + 1,
                                                          std::max (area.getWidth() - 2, 0),
                                                          std::max (area.getHeight() - 2, 0))
                                        .toFloat(),
                                    4.0f);
        }
        drawReadout (g, area, blocks[i].label, monoFont ((large ? 14.0f : 11.0f) * scale),
                     highlighted ? ThemePalette::text : ThemePalette::textDim, blocks[i].value,
                     monoFontBold (large ? 24.0f : 18.0f),
                     valueTextColour (blocks[i].colour, ThemePalette::panelBackground), blocks[i].unit,
                     monoFont ((large ? 12.0f : 11.0f) * scale), large ? 6 : 4);
    }
}

void LufsMeterPanel::paintMaxRows (juce::Graphics& g)
{
    const juce::String loudnessUnit = relativeMode ? "LU" : "LUFS";
    const char* labels[] = { "MOMENTARY MAX", "SHORT TERM MAX", "PEAK MAX" };
    const juce::String values[] = { formatLoudness (readings.momentaryMax), formatLoudness (readings.shortTermMax),
                                    formatValue (readings.peakMax) };
    const juce::String units[] = { loudnessUnit, loudnessUnit, "dB" };
    const juce::Colour colours[] = { loudnessColour (readings.momentaryMax), loudnessColour (readings.shortTermMax),
                                     peakColour (readings.peakMax) };

    const float scale = ThemePalette::textScale;
    for (int i = 0; i < 3; ++i)
    {
        const auto area = layout.maxRows[(size_t) i];
        // Rows without any area, as in a panel too narrow for the readout column, are skipped.
        if (area.getWidth() <= 0 || area.getHeight() <= 0)
            continue;
        auto background = ThemePalette::panelBackground;
        // The tint is blended into an opaque colour first, because the value's text colour below
        // is chosen for contrast against this exact backdrop.
        if (i == selectedMaxTracker)
            background = background.overlaidWith (colours[i].withAlpha (0.22f));
        g.setColour (background);
        g.fillRoundedRectangle (area.toFloat(), 10.0f);
        drawReadout (g, area, labels[i], monoFont (11.0f * scale), ThemePalette::textDim, values[i],
                     monoFontBold (18.0f), valueTextColour (colours[i], background), units[i],
                     monoFont (11.0f * scale), 4);
    }
}

} // namespace orvanta
