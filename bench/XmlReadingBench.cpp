// What the costliest texts the check lets through cost the program to read,
// each through the entry point a user's file takes: a project's state into the
// processor, a preset into the preset manager, a settings file at one access
// of the settings, and what the program reads of the settings next: an editor
// opening (every setting it reads at start, each one access), the recent
// reference files, adding one, and the file menu's offer of them. Each should
// stay in the tens of milliseconds whatever its shape; a reader that builds a
// value by appending, pools names by inserting in the middle, looks a key up
// among all before it or removes list entries one by one spends seconds on
// some of them. The last rows of each kind are shapes past the bounds, which
// earlier checks let through: they are refused now, and show what they cost
// where they are read.

#include "editor/OrvantaAudioProcessorEditor.h"
#include "engine/OrvantaAudioProcessor.h"
#include "engine/ReferencePlayer.h"
#include "services/PresetManager.h"
#include "services/SettingsStore.h"
#include "services/StructureLimits.h"
#include "support/CostlyXmlTexts.h"
#include "support/FakeLufsSource.h"
#include "support/ProgramTexts.h"
#include "views/ReferencePanel.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>

namespace
{
using orvanta::StructureLimits::XmlLimits;
using namespace orvanta::test;

/** Every benchmark's files live under a HOME of this file's own, set again
    at each start, as other benchmarks of the program point it elsewhere. */
void useBenchHome()
{
    static const std::string home = []
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "orvanta-bench-home-XXXXXX").string();
        if (mkdtemp (pattern.data()) == nullptr)
            std::abort();
        return pattern;
    }();
    setenv ("HOME", home.c_str(), 1);
}

bool refusedByTheCheck (benchmark::State& state, const std::string& text, const XmlLimits& limits)
{
    if (orvanta::StructureLimits::xmlIsWithin (text.data(), text.size(), limits))
        return false;
    state.SkipWithError ("the check refuses this text");
    return true;
}

void readState (benchmark::State& state, const std::string& text)
{
    if (refusedByTheCheck (state, text, XmlLimits::forState()))
        return;
    const auto block = stateBlockOf (text);
    orvanta::OrvantaAudioProcessor processor;
    for (auto _ : state)
        processor.setStateInformation (block.getData(), (int) block.getSize());
    state.SetBytesProcessed ((int64_t) (state.iterations() * text.size()));
}

void readPreset (benchmark::State& state, const std::string& text)
{
    if (refusedByTheCheck (state, text, XmlLimits::forState()))
        return;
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

/** What the program reads of a settings file. */
enum class SettingsReader
{
    oneAccess,
    editorOpens,
    recentFiles,
    addingARecentFile,
    offeredRecentFiles,
};
constexpr int kSettingsReaders = 5;

const char* nameOf (SettingsReader reader)
{
    switch (reader)
    {
        case SettingsReader::oneAccess: return "one access";
        case SettingsReader::editorOpens: return "an editor opens";
        case SettingsReader::recentFiles: return "the recent files";
        case SettingsReader::addingARecentFile: return "adding a recent file";
        case SettingsReader::offeredRecentFiles: return "the file menu's recent files";
    }
    return "";
}

/** One reading of the settings by `reader`; the file is written anew before
    each, as some readers change it. */
class SettingsReading
{
public:
    explicit SettingsReading (SettingsReader readerToTime) : reader (readerToTime)
    {
        panel.launchFileMenu = [] (juce::PopupMenu, juce::Component&, std::function<void (int)>) {};
    }

    void run()
    {
        switch (reader)
        {
            case SettingsReader::oneAccess:
            {
                auto access = orvanta::SettingsStore::open();
                benchmark::DoNotOptimize (access->getValue ("uiTheme"));
                break;
            }
            case SettingsReader::editorOpens:
            {
                std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditorIfNeeded());
                processor.editorBeingDeleted (editor.get());
                break;
            }
            case SettingsReader::recentFiles:
                benchmark::DoNotOptimize (orvanta::SettingsStore::getRecentReferenceFiles());
                break;
            case SettingsReader::addingARecentFile:
                orvanta::SettingsStore::addRecentReferenceFile ("/music/new.wav");
                break;
            case SettingsReader::offeredRecentFiles:
                panel.getFilePill().onClick();
                break;
        }
    }

private:
    SettingsReader reader;
    orvanta::OrvantaAudioProcessor processor;
    orvanta::ReferencePlayer player;
    FakeLufsSource lufs;
    orvanta::ReferencePanel panel { player, lufs };
};

void readSettings (benchmark::State& state, const std::string& text, SettingsReader reader)
{
    if (refusedByTheCheck (state, text, XmlLimits::forSettings()))
        return;
    const auto file = orvanta::SettingsStore::getSettingsFile();
    const auto backup = orvanta::SettingsStore::getBackupFile();
    file.getParentDirectory().createDirectory();
    SettingsReading reading (reader);
    for (auto _ : state)
    {
        state.PauseTiming();
        file.replaceWithData (text.data(), text.size());
        state.ResumeTiming();
        reading.run();
    }
    if (backup.existsAsFile())
        state.SkipWithError ("the settings file was kept aside");
    state.SetBytesProcessed ((int64_t) (state.iterations() * text.size()));
    file.deleteFile();
    backup.deleteFile();
}

enum class Kind
{
    state,
    preset,
    settings
};

/** The texts of one kind: what the program writes, each costly shape within
    that kind's limits, and (settings only) values of keys alike under each
    spelling of their element and recent-file lists; then the shapes past the
    bounds. Made on first use, under JUCE and the benchmarks' HOME. */
const std::vector<CostlyText>& textsOf (Kind kind)
{
    static const auto all = []
    {
        useBenchHome();
        const auto real = writeProgramTexts();
        std::vector<std::vector<CostlyText>> texts;
        for (const auto* text : { &real.state, &real.preset, &real.settings })
        {
            const bool settings = text == &real.settings;
            const auto bounds = costlyBoundsWithin (settings ? XmlLimits::forSettings() : XmlLimits::forState(),
                                                    text->size());
            auto shapes = costlyXmlTexts (bounds, settings);
            for (auto& past : textsPastTheBounds (bounds, settings))
                shapes.push_back ({ "past the bounds: " + past.what, std::move (past.body), past.count });

            std::vector<CostlyText> ofKind{ { "as written", *text, 0 } };
            for (const auto& shape : shapes)
                ofKind.push_back ({ shape.what, withBody (*text, shape.body), shape.count });
            texts.push_back (std::move (ofKind));
        }
        return texts;
    }();
    useBenchHome();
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
    state.counters["count"] = (double) text.count;
    switch (kind)
    {
        case Kind::state:
            state.SetLabel (text.what);
            readState (state, text.body);
            break;
        case Kind::preset:
            state.SetLabel (text.what);
            readPreset (state, text.body);
            break;
        case Kind::settings:
        {
            const auto reader = (SettingsReader) state.range (1);
            state.SetLabel (text.what + "; " + nameOf (reader));
            readSettings (state, text.body, reader);
            break;
        }
    }
}

// One row per text (and for settings, per reader of it): what the program
// writes, twelve shapes, for settings six more, then the shapes past the
// bounds, one (settings: three).
constexpr int kStateTexts = 14;
constexpr int kSettingsTexts = 22;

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
BENCHMARK (BM_ReadState)->DenseRange (0, kStateTexts - 1)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_ReadPreset)->DenseRange (0, kStateTexts - 1)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_ReadSettings)
    ->ArgsProduct ({ benchmark::CreateDenseRange (0, kSettingsTexts - 1, 1),
                     benchmark::CreateDenseRange (0, kSettingsReaders - 1, 1) })
    ->Unit (benchmark::kMillisecond);
} // namespace
