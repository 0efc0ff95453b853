#pragma once

#include <juce_core/juce_core.h>

#include <functional>
#include <vector>

namespace orvanta
{

/** The order in which the spectrum draws the layers of its curve image, first
    drawn first: 0 ghost traces, 1 primary trace, 2 secondary trace, 3 peak
    hold, 4 guide lines. Stored in the settings as decimal numbers joined by
    commas ("1,2,0,3,4"). Also read by the oscilloscope and the preferences
    panel. Message thread. */
struct CurveDrawOrder
{
    static constexpr int kGhost = 0;
    static constexpr int kPrimary = 1;
    static constexpr int kSecondary = 2;
    static constexpr int kPeakHold = 3;
    static constexpr int kGuideLines = 4;
    static constexpr int kNumLayers = 5;

    static const std::vector<int>& defaultOrder();

    /** Reads a stored text: pieces between commas (an empty piece counts),
        each read as a decimal integer after leading blanks (0 without digits,
        anything after the digits ignored); numbers outside 0..4 are dropped. */
    static std::vector<int> parse (const juce::String& text);
    /** The stored form: "1,2,0,3,4"; an empty order gives an empty text. */
    static juce::String format (const std::vector<int>& order);

    /** Takes the saved order when it has exactly as many usable entries as the
        current one; otherwise keeps the current order. */
    void load();
    /** Writes the order to the settings file at once. */
    void save() const;
    /** Copies, saves and reports a list of the current length; ignores others. */
    void setOrder (const std::vector<int>& newOrder);
    /** Back to {1, 2, 0, 3, 4}; saves and reports. */
    void resetToDefault();

    std::vector<int> order = defaultOrder();
    /** Called after setOrder and resetToDefault; the view marks its curve layer dirty. */
    std::function<void()> onChange;
};

} // namespace orvanta
