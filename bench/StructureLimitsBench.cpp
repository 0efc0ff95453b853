// What a text from outside costs the message thread (or a host's thread) to
// check and to read. The check walks every byte of a settings file at its
// largest, 4 MB; JUCE reads a quoted value in time that grows with its
// entities times its length, so a value at the entity bound shows the
// slowest read the check lets through, which should stay in the tens of
// milliseconds. Eight long non-ASCII recent paths in one value, as JUCE
// writes them, show what a real settings file costs.

#include "services/StructureLimits.h"

#include <benchmark/benchmark.h>

#include <string>

namespace
{
using orvanta::StructureLimits::XmlLimits;

/** A document whose one value is `entities` times "&lt;". */
std::string valueOfEntities (std::size_t entities)
{
    std::string text = "<r><a b=\"";
    for (std::size_t i = 0; i < entities; ++i)
        text += "&lt;";
    return text + "\"/></r>";
}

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

void BM_ReadValueAtTheEntityBound (benchmark::State& state)
{
    // entities * (4 * entities) = bound
    const auto limits = XmlLimits::forSettings();
    std::size_t entities = 1;
    while ((entities + 1) * (entities + 1) * 4 <= limits.maxEntityWork)
        ++entities;
    const auto text = juce::String (valueOfEntities (entities));
    if (! orvanta::StructureLimits::xmlIsWithin (text, limits))
        state.SkipWithError ("the value is beyond the bound");
    for (auto _ : state)
        benchmark::DoNotOptimize (juce::parseXML (text));
    state.counters["entities"] = (double) entities;
}
BENCHMARK (BM_ReadValueAtTheEntityBound)->Unit (benchmark::kMillisecond);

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
    const auto shape = orvanta::StructureLimits::measureXml (text.toRawUTF8(), text.getNumBytesAsUTF8(),
                                                             XmlLimits::forSettings(), false);
    if (! shape.has_value())
        state.SkipWithError ("refused");
    for (auto _ : state)
        benchmark::DoNotOptimize (juce::parseXML (text));
    state.counters["entityWork"] = shape.has_value() ? (double) shape->entityWork : 0.0;
}
BENCHMARK (BM_ReadEightLongNonAsciiPaths)->Unit (benchmark::kMillisecond);
} // namespace
