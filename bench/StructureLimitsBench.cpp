// What a text from outside costs the message thread (or a host's thread) to
// check and to read. The check walks every byte of a settings file at its
// largest, 4 MB. Eight long non-ASCII recent paths in one value, as JUCE
// writes them, show what a real settings file costs to parse; the costliest
// shapes the check lets through are read in XmlReadingBench.

#include "services/StructureLimits.h"

#include <benchmark/benchmark.h>

#include <string>

namespace
{
using orvanta::StructureLimits::XmlLimits;

void BM_CheckSettingsFileAtItsLargest (benchmark::State& state)
{
    // As many values as one element may hold, each as long as fills the file.
    const auto limits = XmlLimits::forSettings();
    const auto valueBytes = limits.maxBytes / (std::size_t) limits.maxChildrenPerElement - 64;
    std::string text = "<PROPERTIES>\n";
    for (int i = 0; i < limits.maxChildrenPerElement; ++i)
        text += "  <VALUE name=\"k" + std::to_string (i) + "\" val=\"" + std::string (valueBytes, 'v') + "\"/>\n";
    text += "</PROPERTIES>\n";
    if (! orvanta::StructureLimits::xmlIsWithin (text.data(), text.size(), limits))
        state.SkipWithError ("refused");
    for (auto _ : state)
        benchmark::DoNotOptimize (orvanta::StructureLimits::xmlIsWithin (text.data(), text.size(), limits));
    state.SetBytesProcessed ((int64_t) (state.iterations() * text.size()));
}
BENCHMARK (BM_CheckSettingsFileAtItsLargest)->Unit (benchmark::kMillisecond);

void BM_ReadEightLongNonAsciiPaths (benchmark::State& state)
{
    juce::StringArray paths;
    for (int i = 0; i < 8; ++i)
        paths.add (juce::String (juce::CharPointer_UTF8 ("/home/ユーザー/"))
                   + juce::String::repeatedString (juce::CharPointer_UTF8 ("音"), 380) + juce::String (i) + ".wav");
    juce::XmlElement settings ("PROPERTIES");
    auto* value = settings.createNewChildElement ("VALUE");
    value->setAttribute ("name", "refRecentFiles");
    value->setAttribute ("val", paths.joinIntoString ("\n"));
    const auto text = settings.toString();
    if (! orvanta::StructureLimits::xmlIsWithin (text, XmlLimits::forSettings()))
        state.SkipWithError ("refused");
    for (auto _ : state)
        benchmark::DoNotOptimize (juce::parseXML (text));
}
BENCHMARK (BM_ReadEightLongNonAsciiPaths)->Unit (benchmark::kMillisecond);
} // namespace
