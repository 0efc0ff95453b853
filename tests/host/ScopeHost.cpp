// Loads the built Orvanta.vst3 the way a DAW does and plays into it in real
// time with the host's transport at 120 bpm, the editor on the oscilloscope
// locked to that transport. The host knows where it played every sample it
// sent, so it also tells what the picture must show once the transport stops:
// at every sample position of the window, the sine of the newest sample that
// played there. Its level steps with every pass, so a part of the window that
// shows another pass, or audio sent while the transport stood, stands at
// another height.
//
//   OrvantaScopeHost SCENE OUTDIR
//       SCENE is one of
//         1000, 4096  "1/4", ten passes from beat 0 in blocks of that many
//                     samples, then a stop early in a pass;
//         loop        "1/16", a host loop two bars long less 200 samples, so
//                     each pass through it ends 200 samples short of the
//                     window's end; blocks of 1000, one of which runs over the
//                     loop's end as hosts send it; twice round the loop, then
//                     a stop early in the window after the jump;
//         restart     "1/4", a stop 300 samples before the window's end, a
//                     second of blocks sent while stopped, a start at the next
//                     bar (which falls inside one of the host's callbacks,
//                     split there) and a stop past the middle of that pass.
//       Opens the editor on the oscilloscope (Left/Right) and plays the scene;
//       once it has stopped for good, writes OUTDIR/scope-SCENE.txt (the
//       plot's rectangle on the screen, the window's length and the sine's
//       period in samples, the write head's share of the window and the runs
//       of the window that must show one level), waits for
//       OUTDIR/scope-SCENE.done (the screenshot) and quits. Needs an X display.

#include "HostState.h"
#include "editor/EditorLayout.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <iostream>
#include <thread>
#include <vector>

void tolerateXErrors();

namespace
{
using namespace orvanta;
using namespace orvanta::hosttest;

constexpr double kRate = 48000.0;
constexpr double kBpm = 120.0;
constexpr int kSamplesPerBeat = (int) (60.0 * kRate / kBpm);
constexpr int kSamplesPerBar = 4 * kSamplesPerBeat;
/** Indices of the oscilloscope's time divisions "1/4" (one beat) and "1/16". */
constexpr int kQuarter = 2, kSixteenth = 0;
/** Where in a pass a scene's transport stops: the write head and the fade
    ahead of it stand well away from the window's ends. */
constexpr double kStopShare = 0.4;
/** Far above every pass's level: a block sent while the transport stood
    that reaches the picture stands out. */
constexpr float kStoppedLevel = 0.95f;
/** The right channel is half as loud, so the left one alone sets the trace's
    top, and a fifth higher. */
constexpr float kRightShare = 0.5f;
constexpr double kRightPitch = 1.5;
/** The oscilloscope's plot within its view (its left, top, right and bottom
    margins for the axis labels). */
constexpr int kPlotLeft = 40, kPlotTop = 24, kPlotRight = 22, kPlotBottom = 26;

/** The sine's level in pass `pass` of the window: a step each pass, and a
    pass, the one before it and the one before that all differ. The steps go
    down, so the last pass of a scene (its tenth) is louder than the one
    before it: a sample of it drawn in the window's last column, where the
    pass before belongs, stands out above that pass's peaks. */
float passLevel (int pass)
{
    return 0.7f - 0.1f * (float) (pass % 5);
}

/** One block as the host hands it to the plug-in. */
struct Block
{
    int length = 0;
    bool playing = false;
    /** Where the transport stands at the block's first sample. */
    juce::int64 position = 0;
};

/** One callback of the host's audio device: its blocks go to the plug-in back
    to back, then the host waits for the next callback. */
using Callback = std::vector<Block>;

struct Scene
{
    juce::String name;
    int division = kQuarter;
    int windowSamples = kSamplesPerBeat;
    /** The left channel's sine. */
    double sineHz = 220.0;
    int callbackSamples = 1000;
    /** The host loops while loopEnd > loopStart. */
    juce::int64 loopStart = 0, loopEnd = 0;
    /** The callbacks up to the last stop; after them the host sends stopped
        blocks at finalPosition. */
    std::vector<Callback> script;
    juce::int64 finalPosition = 0;

    /** Where the transport stands `count` samples after `position`: a host
        loop sends it back to the loop's start at the loop's end. */
    juce::int64 advance (juce::int64 position, int count) const
    {
        const auto next = position + count;
        if (loopEnd > loopStart && position < loopEnd && next >= loopEnd)
            return loopStart + (next - loopEnd);
        return next;
    }
};

Scene steadyScene (int block)
{
    constexpr int kPasses = 10;
    Scene scene { juce::String (block), kQuarter, kSamplesPerBeat, 220.0, block };
    const int n = scene.windowSamples;
    juce::int64 position = 0;
    for (;;)
    {
        scene.script.push_back ({ { block, true, position } });
        position += block;
        if (position >= (juce::int64) kPasses * n && (double) (position % n) >= kStopShare * n)
            break;
    }
    scene.finalPosition = position;
    return scene;
}

Scene loopScene()
{
    // 200 samples at "1/16" are a thirtieth of the window: wide enough for
    // three periods of the sine.
    constexpr int kShortBy = 200, kBlock = 1000, kJumps = 2;
    Scene scene { "loop", kSixteenth, kSamplesPerBeat / 4, 880.0, kBlock };
    scene.loopEnd = 2 * kSamplesPerBar - kShortBy;
    const int n = scene.windowSamples;
    juce::int64 position = 0;
    int jumps = 0;
    for (;;)
    {
        scene.script.push_back ({ { kBlock, true, position } });
        const auto next = scene.advance (position, kBlock);
        jumps += next < position ? 1 : 0;
        position = next;
        if (jumps == kJumps && (double) (position % n) >= kStopShare * n)
            break;
    }
    scene.finalPosition = position;
    return scene;
}

Scene restartScene()
{
    // 300 samples at "1/4" hold about three periods of the sine.
    constexpr int kShortBy = 300, kBlock = 1000, kPasses = 6;
    // The transport starts off the callbacks' grid, so that one of them ends
    // where the first stop falls.
    constexpr int kStart = kBlock - kShortBy;
    // The bar falls half-way through a callback, as when a host starts on a
    // beat grid it follows: it splits that callback, sends the first half
    // stopped and plays from the bar in the second. The two halves reach the
    // view in one tick, so a view that took the tick's samples before the
    // bar for the end of the last pass would draw stopped audio there.
    constexpr int kBarInCallback = kBlock / 2;
    constexpr double kStoppedSeconds = 1.0;
    constexpr double kLastPassShare = 0.6;
    Scene scene { "restart", kQuarter, kSamplesPerBeat, 440.0, kBlock };
    const int n = scene.windowSamples;

    juce::int64 position = kStart;
    while (position < (juce::int64) kPasses * n - kShortBy)
    {
        scene.script.push_back ({ { kBlock, true, position } });
        position += kBlock;
    }
    for (int i = 0; i < (int) (kStoppedSeconds * kRate) / kBlock; ++i)
        scene.script.push_back ({ { kBlock, false, position } });
    const auto bar = (position / kSamplesPerBar + 1) * kSamplesPerBar;
    scene.script.push_back ({ { kBarInCallback, false, position }, { kBlock - kBarInCallback, true, bar } });
    position = bar + kBlock - kBarInCallback;
    while ((double) (position - bar) < kLastPassShare * n)
    {
        scene.script.push_back ({ { kBlock, true, position } });
        position += kBlock;
    }
    scene.finalPosition = position;
    return scene;
}

/** What the window must show: at each of its sample positions, the level of
    the newest sample the host played there (below 0: none yet). Audio thread
    while the scene plays; read once it has stopped for good. */
class ExpectedPicture
{
public:
    explicit ExpectedPicture (int windowSamples) : levels ((size_t) windowSamples, -1.0f) {}

    /** The level of the sample the host plays at `position`. A new pass
        starts wherever the window's phase does not follow on from the last
        sample played: it wrapped, the loop jumped or the host relocated. */
    float play (juce::int64 position)
    {
        const int phase = (int) (position % (juce::int64) levels.size());
        if (pass < 0 || phase != lastPhase + 1)
            ++pass;
        lastPhase = phase;
        return levels[(size_t) phase] = passLevel (pass);
    }

    /** One "segment=FROM TO LEVEL" line per run of equal level, in shares of
        the window. */
    juce::String segments() const
    {
        const auto n = levels.size();
        juce::String text;
        for (size_t from = 0; from < n;)
        {
            auto to = from + 1;
            while (to < n && levels[to] == levels[from])
                ++to;
            if (levels[from] >= 0.0f)
                text << "segment=" << juce::String ((double) from / (double) n, 6) << " "
                     << juce::String ((double) to / (double) n, 6) << " " << juce::String (levels[from], 2) << "\n";
            from = to;
        }
        return text;
    }

private:
    std::vector<float> levels;
    int pass = -1, lastPhase = -1;
};

/** The host's transport as the plug-in reads it at each block: where the
    block starts, whether the host plays it, and the host loop. */
class Transport : public juce::AudioPlayHead
{
public:
    juce::Optional<PositionInfo> getPosition() const override
    {
        const auto samples = position.load();
        PositionInfo info;
        info.setBpm (kBpm);
        info.setTimeSignature (juce::AudioPlayHead::TimeSignature {});
        info.setTimeInSamples (samples);
        info.setTimeInSeconds ((double) samples / kRate);
        info.setPpqPosition ((double) samples / kSamplesPerBeat);
        info.setIsPlaying (playing.load());
        if (loopEnd > loopStart)
        {
            info.setIsLooping (true);
            info.setLoopPoints (juce::AudioPlayHead::LoopPoints { (double) loopStart / kSamplesPerBeat,
                                                                  (double) loopEnd / kSamplesPerBeat });
        }
        return info;
    }

    std::atomic<juce::int64> position { 0 };
    std::atomic<bool> playing { false };
    /** Set before the audio thread starts; no loop while equal. */
    juce::int64 loopStart = 0, loopEnd = 0;
};

/** The settings file of a first start, with both side panels hidden: the
    oscilloscope takes the editor's whole width. */
void writeSettings()
{
    const auto settings = juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory)
                              .getChildFile ("Vexlune/Orvanta/Orvanta.settings");
    settings.getParentDirectory().createDirectory();
    settings.replaceWithText (R"(<?xml version="1.0" encoding="UTF-8"?>
<PROPERTIES>
  <VALUE name="meteringVisible" val="0"/>
  <VALUE name="lufsVisible" val="0"/>
</PROPERTIES>
)");
}

/** The instance's state with the display on the oscilloscope: the time
    division `division`, Left/Right, no reference strip. */
bool showOscilloscope (juce::AudioPluginInstance& instance, int division)
{
    juce::MemoryBlock saved;
    instance.getStateInformation (saved);
    auto component = extractComponentState (saved);
    auto xml = component ? pluginXml (*component) : nullptr;
    if (xml == nullptr)
        return false;
    auto* display = xml->getChildByName ("Display");
    if (display == nullptr)
        display = xml->createNewChildElement ("Display");
    display->setAttribute ("viewMode", 1);
    display->setAttribute ("channelMode", 1);
    display->setAttribute ("timeDivision", division);
    display->setAttribute ("refPanelVisible", 0);
    ComponentState withDisplay { {}, component->trailer };
    juce::AudioProcessor::copyXmlToBinary (*xml, withDisplay.block);
    const auto injected = withComponentState (saved, withDisplay);
    instance.setStateInformation (injected.getData(), (int) injected.getSize());
    return true;
}
} // namespace

int main (int argc, char** argv)
{
    if (argc < 3)
    {
        std::cerr << "usage: OrvantaScopeHost 1000|4096|loop|restart OUTDIR" << std::endl;
        return 2;
    }
    const juce::String sceneName (argv[1]);
    const juce::File outdir (juce::File::getCurrentWorkingDirectory().getChildFile (argv[2]));
    const Scene scene = sceneName == "loop"                         ? loopScene()
                        : sceneName == "restart"                    ? restartScene()
                        : sceneName == "1000" || sceneName == "4096" ? steadyScene (sceneName.getIntValue())
                                                                     : Scene {};
    if (scene.script.empty() || std::getenv ("DISPLAY") == nullptr)
    {
        std::cerr << "a scene (1000, 4096, loop or restart) and an X display are needed" << std::endl;
        return 2;
    }

    // Nothing the plug-in writes may reach the user's settings.
    const auto home = juce::File::createTempFile ("orvanta-scope-home");
    home.createDirectory();
    setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);

    juce::ScopedJuceInitialiser_GUI juce;
    tolerateXErrors();
    writeSettings();

    juce::VST3PluginFormat format;
    juce::OwnedArray<juce::PluginDescription> types;
    format.findAllTypesForFile (types, juce::File (ORVANTA_VST3_PATH).getFullPathName());
    juce::String error;
    auto instance = types.isEmpty() ? nullptr
                                    : format.createInstanceFromDescription (*types[0], kRate,
                                                                            scene.callbackSamples, error);
    if (instance == nullptr || ! showOscilloscope (*instance, scene.division))
    {
        std::cerr << "the plug-in did not load: " << error << std::endl;
        return 1;
    }

    Transport transport;
    transport.loopStart = scene.loopStart;
    transport.loopEnd = scene.loopEnd;
    instance->setPlayHead (&transport);
    instance->prepareToPlay (kRate, scene.callbackSamples);

    // The host's audio thread: one callback every callback's duration, the
    // scene's callbacks first, then stopped blocks until the screenshot is
    // taken.
    ExpectedPicture expected (scene.windowSamples);
    std::atomic<bool> running { true }, stoppedForGood { false };
    std::thread audio ([&] {
        juce::AudioBuffer<float> buffer (2, scene.callbackSamples);
        juce::MidiBuffer midi;
        const auto period = std::chrono::duration<double> ((double) scene.callbackSamples / kRate);
        const Callback standing { { scene.callbackSamples, false, scene.finalPosition } };
        const double step = juce::MathConstants<double>::twoPi * scene.sineHz / kRate;
        juce::int64 sent = 0;
        auto due = std::chrono::steady_clock::now();
        for (size_t next = 0; running.load(); ++next)
        {
            for (const auto& block : next < scene.script.size() ? scene.script[next] : standing)
            {
                for (int i = 0; i < block.length; ++i)
                {
                    const auto level =
                        block.playing ? expected.play (scene.advance (block.position, i)) : kStoppedLevel;
                    const double phase = step * (double) (sent + i);
                    // A cosine: every pass of the steady scenes starts on a
                    // peak, so its first sample is as tall as its level.
                    buffer.setSample (0, i, level * (float) std::cos (phase));
                    buffer.setSample (1, i, kRightShare * level * (float) std::sin (kRightPitch * phase));
                }
                sent += block.length;
                transport.position = block.position;
                transport.playing = block.playing;
                juce::AudioBuffer<float> view (buffer.getArrayOfWritePointers(), 2, block.length);
                instance->processBlock (view, midi);
            }
            if (next + 1 == scene.script.size())
                stoppedForGood = true;
            due += std::chrono::duration_cast<std::chrono::steady_clock::duration> (period);
            std::this_thread::sleep_until (due);
        }
    });
    const auto pump = [] (int ms) { juce::MessageManager::getInstance()->runDispatchLoopUntil (ms); };

    int status = 0;
    {
        std::unique_ptr<juce::AudioProcessorEditor> editor (instance->createEditorIfNeeded());
        if (editor == nullptr)
        {
            std::cerr << "no editor" << std::endl;
            status = 1;
        }
        else
        {
            juce::DocumentWindow window ("Orvanta scope host", juce::Colours::black, 0);
            window.setContentNonOwned (editor.get(), true);
            window.setTopLeftPosition (40, 40);
            window.setVisible (true);

            while (! stoppedForGood.load())
                pump (50);
            pump (1000); // the stopped transport's picture holds; let it show

            // Where the plot lies on the screen, by the editor's own layout.
            EditorLayout::Input input;
            input.area = { 0, 0, editor->getWidth(), editor->getHeight() };
            const auto view = EditorLayout::compute (input).view.bounds + editor->getScreenPosition();
            const auto plot = juce::Rectangle<int>::leftTopRightBottom (
                view.getX() + kPlotLeft, view.getY() + kPlotTop, view.getRight() - kPlotRight,
                view.getBottom() - kPlotBottom);
            const double head = (double) (scene.finalPosition % scene.windowSamples) / scene.windowSamples;

            const auto name = "scope-" + scene.name;
            const auto report = outdir.getChildFile (name + ".txt");
            const auto done = outdir.getChildFile (name + ".done");
            done.deleteFile();
            report.replaceWithText ("plot=" + juce::String (plot.getX()) + " " + juce::String (plot.getY()) + " "
                                    + juce::String (plot.getWidth()) + " " + juce::String (plot.getHeight())
                                    + "\nwindow=" + juce::String (scene.windowSamples)
                                    + "\nperiod=" + juce::String (kRate / scene.sineHz, 3)
                                    + "\nhead=" + juce::String (head, 4) + "\n" + expected.segments());
            std::cout << "editor " << editor->getWidth() << " x " << editor->getHeight() << ", plot "
                      << plot.toString() << ", stopped at " << head << " of the window" << std::endl;
            for (int waited = 0; ! done.existsAsFile() && waited < 600; ++waited)
                pump (100);
            if (! done.existsAsFile())
            {
                std::cerr << "no screenshot was taken" << std::endl;
                status = 1;
            }
            window.clearContentComponent();
        }
    }

    running = false;
    audio.join();
    instance->releaseResources();
    instance.reset();
    home.deleteRecursively();
    return status;
}
