/*
 * Builds the axis texts once, on first use, and returns them by reference. Their order must match
 * the header's frequency arrays, since text and frequency are paired by index.
 */
#include "visualizers/FrequencyAxis.h"

namespace orvanta::frequencyaxis
{

const juce::StringArray& logLabels()
{
    static const juce::StringArray labels { "2",   "5",  "10", "20", "40",  "80",  "120", "200",
                                            "500", "1k", "2k", "5k", "10k", "20k", "30k", "40k" };
    return labels;
}

const juce::StringArray& linearLabels()
{
    static const juce::StringArray labels { "2k",  "4k",  "6k",  "8k",  "10k", "12k", "14k", "16k", "18k",
                                            "20k", "24k", "28k", "32k", "36k", "40k", "44k", "48k" };
    return labels;
}

} // namespace orvanta::frequencyaxis
