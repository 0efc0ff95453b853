/*
 * Shows a hint text on the left and five captioned dropdown pills on the right. One index, counted
 * from the right edge, ties together the pills, captions, hover hints and caption rectangles.
 * resized() computes those rectangles, and both paint() and getHintArea() depend on them, so
 * layout has to come first. Hovering a pill registers a hint with the hint manager, while the text
 * on display is whatever setHint() last received.
 */
#include "editor/HintBar.h"

#include "ui/MonoTypefaces.h"
#include "ui/ThemePalette.h"

namespace orvanta
{

namespace
{
// One step is made up, from left to right, of a 12 pixel divider, a 28 pixel caption, a gap of 4,
// the 64 pixel pill and a gap of 8 before the next divider. Changing one width means changing the
// step and the right gaps with it.
constexpr int kPillStep = 116;     // one pill with its caption and divider
constexpr int kPillRightGap = 84;  // pill's left edge from the right edge, first pill
constexpr int kCaptionRightGap = 116;
constexpr int kDividerRightGap = 128;
constexpr int kPillWidth = 64;
constexpr int kPillHeight = 20;
constexpr int kCaptionWidth = 28;
constexpr int kDividerWidth = 12;
constexpr int kHintInset = 12;
constexpr int kHintGapBeforeCaption = 8;
constexpr float kTextHeight = 12.0f;
constexpr juce::uint8 kBackgroundAlpha = 0xf2;

// In the order of pillsFromRight(), as are the hints below.
const char* const kCaptions[] = { "FFT", "OVL", "DCY", "SLP", "SMT" };

const char* const kPillHints[] = {
    "FFT size  |  large = fine lows",
    "FFT overlap  |  higher = smoother, more CPU",
    "Peak decay speed",
    "Spectrum tilt (dB/oct)",
    "Octave smoothing",
};
} // namespace

// Powers of two from 256 to 65536, nine entries; entry i stands for 2 to the power of 8 + i.
juce::StringArray fftSizeItems()
{
    juce::StringArray items;
    for (int order = 8; order <= 16; ++order)
        items.add (juce::String (1 << order));
    return items;
}

// Doubles from "2x" to "64x", which makes six entries.
juce::StringArray overlapItems()
{
    juce::StringArray items;
    for (int factor = 2; factor <= 64; factor *= 2)
        items.add (juce::String (factor) + "x");
    return items;
}

// The pills take the accent colour once: a later theme change leaves it.
HintBar::HintBar()
    : fftPill (fftSizeItems(), ThemePalette::accent),
      overlapPill (overlapItems(), ThemePalette::accent),
      decayPill ({ "Off", "Fast", "Med", "Slow" }, ThemePalette::accent),
      slopePill ({ "0", "+1.5", "+3", "+4.5", "+6" }, ThemePalette::accent),
      smoothingPill ({ "Off", "1/3", "1/6", "1/12" }, ThemePalette::accent)
{
    // Clicks on the bar's empty parts fall through to what lies behind it, while the pills still
    // receive theirs.
    setInterceptsMouseClicks (false, true);
    for (auto* pill : pillsFromRight())
        addAndMakeVisible (*pill);
    for (auto& divider : dividers)
    {
        divider.verticalInset = 8.0f;
        divider.horizontalInset = 4.0f;
        divider.setInterceptsMouseClicks (false, false);
        addAndMakeVisible (divider);
    }
}

HintBar::~HintBar()
{
    if (hintManager != nullptr)
        for (auto* pill : pillsFromRight())
            pill->removeMouseListener (this);
}

// The shared order of the bar, rightmost first. paint() and mouseEnter() repeat it in arrays of
// their own, so a reordering has to be made there too.
std::array<DropdownPill*, HintBar::kNumPills> HintBar::pillsFromRight() noexcept
{
    return { &fftPill, &overlapPill, &decayPill, &slopePill, &smoothingPill };
}

void HintBar::setHintManager (HintManager* manager)
{
    hintManager = manager;
    for (auto* pill : pillsFromRight())
    {
        // Removing first keeps a single registration per pill when the manager is set again.
        pill->removeMouseListener (this);
        pill->addMouseListener (this, false);
    }
}

void HintBar::setHint (const HintManager::HintContent& content)
{
    // Unchanged content returns early and saves a repaint.
    if (content.label == hint.label && content.text == hint.text)
        return;
    hint = content;
    repaint();
}

void HintBar::setPillsVisible (bool visible)
{
    for (auto* pill : pillsFromRight())
        pill->setVisible (visible);
    for (auto& divider : dividers)
        divider.setVisible (visible);
    // The captions and the hint are painted by the bar itself, and hiding the pills widens the
    // hint area.
    repaint();
}

void HintBar::resized()
{
    const int w = getWidth();
    const int h = getHeight();
    const int cy = (h - kPillHeight) / 2;
    const auto pills = pillsFromRight();

    for (int k = 0; k < kNumPills; ++k)
    {
        const int step = k * kPillStep;
        pills[(size_t) k]->setBounds (w - kPillRightGap - step, cy, kPillWidth, kPillHeight);
        captionBounds[(size_t) k] = { w - kCaptionRightGap - step, 0, kCaptionWidth, h };
        // The leftmost pill has no neighbour on its left, so it gets no divider.
        if (k < kNumPills - 1)
            dividers[(size_t) k].setBounds (w - kDividerRightGap - step, 0, kDividerWidth, h);
    }
    // Divider k stands between pills k and k + 1 and shows only if both do. When a single pill is
    // hidden from outside, this takes effect at the next resized().
    for (int k = 0; k < kNumPills - 1; ++k)
        dividers[(size_t) k].setVisible (pills[(size_t) k]->isVisible() && pills[(size_t) k + 1]->isVisible());
    repaint();
}

juce::Rectangle<int> HintBar::getHintArea() const
{
    const int w = getWidth();
    int right = w;
    // SMT, then SLP, then DCY: the leftmost visible of the three ends the hint.
    const DropdownPill* const candidates[] = { &smoothingPill, &slopePill, &decayPill };
    // Positions in captionBounds that match the candidates above.
    const int captionIndex[] = { 4, 3, 2 };
    for (int i = 0; i < 3; ++i)
        if (candidates[i]->isVisible())
        {
            right = captionBounds[(size_t) captionIndex[i]].getX() - kHintGapBeforeCaption;
            break;
        }
    // Keeps the inset on the right too. In a bar 1000 wide with every pill shown, the fifth
    // caption starts at 420, `right` is 412 and the width is 976 - 588 = 388. With all pills
    // hidden it is 976. At a width of 500 the result would be negative and becomes 0.
    const int width = juce::jmax (0, juce::jmax (0, w - 2 * kHintInset) - (w - right));
    return { kHintInset, 0, width, getHeight() };
}

void HintBar::paint (juce::Graphics& g)
{
    g.fillAll (ThemePalette::background.withAlpha (kBackgroundAlpha));

    const auto area = getHintArea();
    // Label and text form one attributed string, so they wrap together as a single paragraph in
    // two styles.
    juce::AttributedString text;
    text.setJustification (juce::Justification::centredLeft);
    text.setWordWrap (juce::AttributedString::byWord);
    text.setLineSpacing (0.0f);
    if (hint.label.isNotEmpty())
        text.append (hint.label + "  ", monoFontBold (kTextHeight), ThemePalette::textBright);
    if (hint.text.isNotEmpty())
        text.append (hint.text, monoFont (kTextHeight * ThemePalette::textScale), ThemePalette::textDim);

    // Nothing is laid out for an empty hint or when the pills leave no room.
    if (text.getNumAttributes() > 0 && area.getWidth() > 0)
    {
        juce::TextLayout layout;
        layout.createLayout (text, (float) area.getWidth(), (float) getHeight());
        layout.draw (g, area.toFloat());
    }

    g.setFont (monoFontBold (kTextHeight));
    g.setColour (ThemePalette::textDim);
    const DropdownPill* const pills[] = { &fftPill, &overlapPill, &decayPill, &slopePill, &smoothingPill };
    // A hidden pill loses its caption as well. Right alignment keeps the caption next to its pill.
    for (int k = 0; k < kNumPills; ++k)
        if (pills[k]->isVisible())
            g.drawText (kCaptions[k], captionBounds[(size_t) k], juce::Justification::centredRight, true);
}

void HintBar::mouseEnter (const juce::MouseEvent& e)
{
    if (hintManager == nullptr || e.eventComponent == this)
        return;
    const DropdownPill* const pills[] = { &fftPill, &overlapPill, &decayPill, &slopePill, &smoothingPill };
    // The index of the matching pill also selects its hint; the handle is kept until the mouse
    // leaves.
    for (int k = 0; k < kNumPills; ++k)
        if (e.eventComponent == pills[k])
            hoverHint = hintManager->addHint ("CLICK", kPillHints[k], HintManager::kHoverPriority);
}

void HintBar::mouseExit (const juce::MouseEvent& e)
{
    if (hintManager == nullptr || e.eventComponent == this)
        return;
    hoverHint.reset();
}

} // namespace orvanta
