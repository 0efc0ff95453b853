#pragma once

#include "ui/Dividers.h"
#include "ui/DropdownPill.h"
#include "ui/HintManager.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>

namespace orvanta
{

/** The nine FFT sizes of the hint bar, "256" to "65536": index i is order 8 + i. */
juce::StringArray fftSizeItems();
/** The six overlap factors of the hint bar, "2x" to "64x". */
juce::StringArray overlapItems();

/** The strip along the bottom of the editor: on the left the hint that the
    editor's `HintManager` ranks highest (a bright label and a dim text), on
    the right five small analyser pills with captions (SMT, SLP, DCY, OVL, FFT
    from left to right), shown only with the spectrum.

    The bar owns the pills but not their meaning: the editor selects their
    items and fills their change callbacks. Message thread only. */
class HintBar : public juce::Component
{
public:
    HintBar();
    ~HintBar() override;

    /** Where the pills' hover help goes; the bar listens to the pills' mouse
        enter and exit from now on. */
    void setHintManager (HintManager* manager);

    /** Stores and repaints only when the label or the text differ. */
    void setHint (const HintManager::HintContent& content);
    const HintManager::HintContent& getHint() const noexcept { return hint; }

    /** Shows or hides the five pills and their dividers together. */
    void setPillsVisible (bool visible);

    /** The caption area of each pill: FFT, OVL, DCY, SLP, SMT. */
    juce::Rectangle<int> getCaptionBounds (int pill) const { return captionBounds[(size_t) pill]; }
    /** Where the hint is drawn: from x 12 up to 8 pixels before the leftmost
        visible caption of SMT, SLP or DCY (or the bar's width less 12). */
    juce::Rectangle<int> getHintArea() const;
    const VerticalDivider& getDivider (int index) const { return dividers[(size_t) index]; }

    void paint (juce::Graphics& g) override;
    void resized() override;
    void mouseEnter (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;

    static constexpr int kNumPills = 5;
    static constexpr int kHeight = 24;

private:
    HintManager::HintContent hint;
    HintManager* hintManager = nullptr;

public:
    HintManager::Handle hoverHint;

    DropdownPill fftPill;
    DropdownPill overlapPill;
    DropdownPill decayPill;
    DropdownPill slopePill;
    DropdownPill smoothingPill;

private:
    /** The pills from the right edge leftwards: FFT, OVL, DCY, SLP, SMT. */
    std::array<DropdownPill*, kNumPills> pillsFromRight() noexcept;

    std::array<juce::Rectangle<int>, kNumPills> captionBounds;
    std::array<VerticalDivider, kNumPills - 1> dividers;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HintBar)
};

} // namespace orvanta
