// What the costliest texts the check lets through cost the program to read,
// each through the entry point a user's file takes: a project's state into the
// processor, a preset into the preset manager, a settings file at one access
// of the settings. Each should stay in the tens of milliseconds whatever its
// shape; a reader that builds a value by appending, or pools names by
// inserting in the middle, spends seconds on some of them.

#include "engine/OrvantaAudioProcessor.h"
#include "services/PresetManager.h"
#include "services/SettingsStore.h"
#include "services/StructureLimits.h"
#include "support/CostlyXmlTexts.h"
#include "support/ProgramTexts.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>

namespace
{
using orvanta::StructureLimits::XmlLimits;
using namespace orvanta::test;

/** Every benchmark's files live under a HOME of its own. */
const std::string& benchHome()
{
    static const std::string home = []
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "orvanta-bench-home-XXXXXX").string();
        if (mkdtemp (pattern.data()) == nullptr)
            std::abort();
        setenv ("HOME", pattern.c_str(), 1);
        return pattern;
    }();
    return home;
}

void refuseIfRefused (benchmark::State& state, const std::string& text, const XmlLimits& limits)
{
    if (! orvanta::StructureLimits::xmlIsWithin (text.data(), text.size(), limits))
        state.SkipWithError ("the check refuses this text");
}

void readState (benchmark::State& state, const std::string& text)
{
    refuseIfRefused (state, text, XmlLimits::forState());
    const auto block = stateBlockOf (text);
    orvanta::OrvantaAudioProcessor processor;
    for (auto _ : state)
        processor.setStateInformation (block.getData(), (int) block.getSize());
    state.SetBytesProcessed ((int64_t) (state.iterations() * text.size()));
}

void readPreset (benchmark::State& state, const std::string& text)
{
    refuseIfRefused (state, text, XmlLimits::forState());
    orvanta::OrvantaAudioProcessor processor;
    orvanta::PresetManager presets (processor.getParameters());
    const auto file = orvanta::PresetManager::getDefaultPresetFolder().getChildFile ("Costly.ovp");
    file.getParentDirectory().createDirectory();
    file.replaceWithData (text.data(), text.size());
    const orvanta::PresetManager::PresetInfo info{ "Costly", file };
    for (auto _ : state)
        benchmark::DoNotOptimize (presets.loadPreset (info));
    state.SetBytesProcessed ((int64_t) (state.iterations() * text.size()));
    file.deleteFile();
}

void readSettings (benchmark::State& state, const std::string& text)
{
    refuseIfRefused (state, text, XmlLimits::forSettings());
    const auto file = orvanta::SettingsStore::getSettingsFile();
    file.getParentDirectory().createDirectory();
    file.replaceWithData (text.data(), text.size());
    for (auto _ : state)
    {
        auto access = orvanta::SettingsStore::open();
        benchmark::DoNotOptimize (access->getValue ("uiTheme"));
    }
    if (orvanta::SettingsStore::getBackupFile().existsAsFile())
        state.SkipWithError ("the settings file was kept aside");
    state.SetBytesProcessed ((int64_t) (state.iterations() * text.size()));
    file.deleteFile();
    orvanta::SettingsStore::getBackupFile().deleteFile();
}

enum class Kind
{
    state,
    preset,
    settings
};

/** The texts of one kind: what the program writes, then each costly shape
    within that kind's limits, then (settings only) values of names alike.
    Made on first use, under JUCE and the benchmarks' HOME. */
const std::vector<CostlyText>& textsOf (Kind kind)
{
    static const auto all = []
    {
        benchHome();
        const auto real = writeProgramTexts();
        std::vector<std::vector<CostlyText>> texts;
        for (const auto* text : { &real.state, &real.preset, &real.settings })
        {
            const auto limits = text == &real.settings ? XmlLimits::forSettings() : XmlLimits::forState();
            const auto bounds = costlyBoundsWithin (limits, text->size());
            std::vector<CostlyText> ofKind{ { "as written", *text, 0 } };
            for (auto& costly : costlyXmlTexts (bounds))
                ofKind.push_back ({ costly.what, withBody (*text, costly.body), costly.count });
            if (text == &real.settings)
            {
                auto keys = settingsKeysAlike (bounds);
                ofKind.push_back ({ keys.what, withBody (*text, keys.body), keys.count });
            }
            texts.push_back (std::move (ofKind));
        }
        return texts;
    }();
    return all[(std::size_t) kind];
}

void readCostly (benchmark::State& state, Kind kind)
{
    const auto& texts = textsOf (kind);
    const auto index = (std::size_t) state.range (0);
    if (index >= texts.size())
    {
        state.SkipWithError ("no such text");
        return;
    }
    const auto& text = texts[index];
    state.SetLabel (text.what);
    state.counters["count"] = (double) text.count;
    switch (kind)
    {
        case Kind::state:
            readState (state, text.body);
            break;
        case Kind::preset:
            readPreset (state, text.body);
            break;
        case Kind::settings:
            readSettings (state, text.body);
            break;
    }
}

// One row per text: what the program writes, ten shapes, and for settings
// the values of names alike.
void BM_ReadState (benchmark::State& state)
{
    readCostly (state, Kind::state);
}
void BM_ReadPreset (benchmark::State& state)
{
    readCostly (state, Kind::preset);
}
void BM_ReadSettings (benchmark::State& state)
{
    readCostly (state, Kind::settings);
}
BENCHMARK (BM_ReadState)->DenseRange (0, 10)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_ReadPreset)->DenseRange (0, 10)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_ReadSettings)->DenseRange (0, 11)->Unit (benchmark::kMillisecond);
} // namespace
