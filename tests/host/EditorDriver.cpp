// The processor and its editor on a JACK device, run the way JUCE's standalone
// wrapper runs them (an AudioDeviceManager, an AudioProcessorPlayer and the
// editor in a native window), with pink noise from the test signal as a live
// signal. It steps through every view the editor holds, in each of the three
// themes, and waits for a screenshot of each.
//
//   EditorDriver --run OUTDIR
//       for each scene writes OUTDIR/<scene>.txt (the editor's screen bounds,
//       the shown view's screen bounds and the theme's background colour) and
//       waits for OUTDIR/<scene>.done; writes OUTDIR/finished and quits.
//   EditorDriver --check SHOT.png REPORT.txt
//       checks that the screenshot shows the editor in the scene's theme with
//       live content in the view.
#include "JackEditorHost.h"
#include "editor/OrvantaAudioProcessorEditor.h"
#include "engine/ParameterIDs.h"
#include "ui/ThemePalette.h"

#include <juce_audio_utils/juce_audio_utils.h>

#include <iostream>
#include <map>

namespace
{
using namespace orvanta;
using namespace orvanta::hosttest;

constexpr int kTickMs = 100;
/** Long enough for a view to fill with the live signal after a switch. */
constexpr int kSettleTicks = 15;
constexpr int kTimeoutTicks = 3000;
constexpr int kBackgroundTolerance = 6;
/** Pixels of a view in its trace colour that show the live signal drawn. */
constexpr int kMinTracePixels = 300;
constexpr int kTraceTolerance = 40;
/** Without a trace colour: how far from the background counts as drawn, and
    the share of the component that must be drawn. */
constexpr int kContentDistance = 40;
constexpr float kMinContentShare = 0.02f;

const char* const kThemeNames[] = { "dark", "light", "balanced" };

enum class SidePanel
{
    none,
    stereo,
    loudness
};

struct Scene
{
    juce::String name;
    int theme;
    ViewMode view;
    SidePanel side;
};

/** Every view the editor holds, in each theme. */
std::vector<Scene> makeScenes()
{
    std::vector<Scene> scenes;
    for (int theme = 0; theme < 3; ++theme)
    {
        const juce::String suffix = juce::String ("-") + kThemeNames[theme];
        scenes.push_back ({ "spectrum" + suffix, theme, ViewMode::Spectrum, SidePanel::none });
        scenes.push_back ({ "oscilloscope" + suffix, theme, ViewMode::Oscilloscope, SidePanel::none });
        scenes.push_back ({ "waterfall" + suffix, theme, ViewMode::Waterfall, SidePanel::none });
        scenes.push_back ({ "stereo-panel" + suffix, theme, ViewMode::Spectrum, SidePanel::stereo });
        scenes.push_back ({ "loudness-panel" + suffix, theme, ViewMode::Spectrum, SidePanel::loudness });
    }
    return scenes;
}

int distance (juce::Colour a, juce::Colour b)
{
    return juce::jmax (std::abs (a.getRed() - b.getRed()), std::abs (a.getGreen() - b.getGreen()),
                       std::abs (a.getBlue() - b.getBlue()));
}

juce::Rectangle<int> readRectangle (std::map<juce::String, juce::String>& report, const juce::String& key)
{
    juce::StringArray parts;
    parts.addTokens (report[key], " ", {});
    if (parts.size() != 4)
        return {};
    return { parts[0].getIntValue(), parts[1].getIntValue(), parts[2].getIntValue(), parts[3].getIntValue() };
}

/** Returns 0 when the screenshot shows the scene of the report. */
int check (const juce::File& shotFile, const juce::File& reportFile)
{
    auto report = readKeyValues (reportFile);
    const auto image = juce::ImageFileFormat::loadFrom (shotFile);
    if (! image.isValid() || report.empty())
    {
        std::cout << "cannot read " << shotFile.getFullPathName() << " or " << reportFile.getFullPathName() << "\n";
        return 1;
    }
    const auto editor = readRectangle (report, "editor");
    const auto view = readRectangle (report, "view");
    const auto background = juce::Colour ((juce::uint32) report["background"].getHexValue64());

    // The editor's margin beside the header holds only its background.
    const auto probe = editor.getTopLeft() + juce::Point<int> (4, 4);
    const auto seen = image.getPixelAt (probe.x, probe.y);
    const bool themeShown = distance (seen, background) <= kBackgroundTolerance;

    // With a trace colour: pixels in that colour; without one (the waterfall,
    // the meter panels): pixels clearly apart from the background.
    const auto trace = juce::Colour ((juce::uint32) report["trace"].getHexValue64());
    const bool byTrace = ! trace.isTransparent();
    int tracePixels = 0;
    for (int y = view.getY(); y < view.getBottom(); ++y)
        for (int x = view.getX(); x < view.getRight(); ++x)
            if (byTrace ? distance (image.getPixelAt (x, y), trace) <= kTraceTolerance
                        : distance (image.getPixelAt (x, y), background) > kContentDistance)
                ++tracePixels;
    const int needed = byTrace ? kMinTracePixels : (int) ((float) view.getWidth() * (float) view.getHeight() * kMinContentShare);

    std::cout << report["scene"] << ": device " << report["deviceType"] << "; editor " << editor.toString()
              << "; background at " << probe.toString() << " " << seen.toDisplayString (false) << " (theme "
              << background.toDisplayString (false) << "); " << tracePixels << " pixels of the view "
              << (byTrace ? "in the trace colour " + trace.toDisplayString (false) : juce::String ("drawn")) << " (at least "
              << needed << "); keyboard focus " << report["focus"] << "\n";
    return themeShown && tracePixels >= needed && report["deviceType"] == "JACK" && report["focus"] == "1"
               ? 0
               : 1;
}

//==============================================================================
class Driver : private JackEditorHost,
               private juce::Timer
{
public:
    explicit Driver (juce::File dir) : outDir (std::move (dir))
    {
        startTimer (kTickMs);
    }

    ~Driver() override { stopTimer(); }

    int result = 0;

private:
    void finish (int code)
    {
        result = code;
        stopTimer();
        outDir.getChildFile ("finished").replaceWithText ("done");
        juce::JUCEApplicationBase::quit();
    }

    void showScene (const Scene& scene)
    {
        setTheme (scene.theme);
        editor->refreshTheme();
        editor->setViewMode (scene.view);
        editor->setStereoPanelShown (scene.side == SidePanel::stereo);
        editor->setLufsPanelShown (scene.side == SidePanel::loudness);
    }

    void timerCallback() override
    {
        if (++ticks > kTimeoutTicks)
        {
            std::cout << "timed out waiting for the screenshots\n";
            finish (1);
            return;
        }
        if (sceneIndex >= scenes.size())
        {
            finish (0);
            return;
        }
        const auto& scene = scenes[sceneIndex];
        if (! shown)
        {
            showScene (scene);
            shown = true;
            shownAt = ticks;
        }
        else if (! reported && ticks - shownAt >= kSettleTicks)
        {
            writeReport (scene);
            reported = true;
        }
        else if (reported && outDir.getChildFile (scene.name + ".done").exists())
        {
            ++sceneIndex;
            shown = reported = false;
        }
    }

    /** The component the scene is about. */
    juce::Component& shownView (const Scene& scene)
    {
        if (scene.side == SidePanel::stereo)
            return editor->getStereoPanel();
        if (scene.side == SidePanel::loudness)
            return editor->getLufsPanel();
        if (scene.view == ViewMode::Oscilloscope)
            return editor->getOscilloscopeView();
        if (scene.view == ViewMode::Waterfall)
            return editor->getWaterfallView();
        return editor->getSpectrumAnalyzer();
    }

    /** A colour that only the live signal puts into the scene's component. */
    juce::Colour traceColourOf (const Scene& scene)
    {
        if (scene.side == SidePanel::stereo || scene.side == SidePanel::loudness || scene.view == ViewMode::Waterfall)
            return {};
        if (scene.view == ViewMode::Oscilloscope)
            return editor->getOscilloscopeView().getPrimaryColour();
        return editor->getSpectrumAnalyzer().getMidColour();
    }

    void writeReport (const Scene& scene)
    {
        auto* device = deviceManager.getCurrentAudioDevice();
        const auto editorBounds = editor->getScreenBounds();
        const auto viewBounds = shownView (scene).getScreenBounds();
        juce::String text;
        text << "scene=" << scene.name << "\n"
             << "deviceType=" << deviceManager.getCurrentAudioDeviceType() << "\n"
             << "sampleRate=" << (device != nullptr ? device->getCurrentSampleRate() : 0.0) << "\n"
             << "editor=" << editorBounds.getX() << " " << editorBounds.getY() << " " << editorBounds.getWidth()
             << " " << editorBounds.getHeight() << "\n"
             << "view=" << viewBounds.getX() << " " << viewBounds.getY() << " " << viewBounds.getWidth() << " "
             << viewBounds.getHeight() << "\n"
             << "background=" << juce::String::toHexString ((juce::int64) ThemePalette::background.getARGB()) << "\n"
             << "trace=" << juce::String::toHexString ((juce::int64) traceColourOf (scene).getARGB()) << "\n"
             << "focus=" << (editor->hasKeyboardFocus (true) ? 1 : 0) << "\n";

        outDir.getChildFile (scene.name + ".txt").replaceWithText (text);
    }

    juce::File outDir;
    const std::vector<Scene> scenes = makeScenes();
    size_t sceneIndex = 0;
    bool shown = false, reported = false;
    int ticks = 0;
    int shownAt = 0;
};
} // namespace

/** A JUCE application, so that JUCE installs its X error handlers as the
    standalone wrapper's application does. */
class DriverApp : public juce::JUCEApplication
{
public:
    const juce::String getApplicationName() override { return "OrvantaEditorDriver"; }
    const juce::String getApplicationVersion() override { return "1"; }
    bool moreThanOneInstanceAllowed() override { return true; }

    void initialise (const juce::String&) override
    {
        const auto args = getCommandLineParameterArray();
        const auto cwd = juce::File::getCurrentWorkingDirectory();
        if (args.size() == 3 && args[0] == "--check")
        {
            setApplicationReturnValue (check (cwd.getChildFile (args[1]), cwd.getChildFile (args[2])));
            quit();
        }
        else if (args.size() == 2 && args[0] == "--run")
        {
            driver = std::make_unique<Driver> (cwd.getChildFile (args[1]));
        }
        else
        {
            std::cout << "usage: --run OUTDIR | --check SHOT REPORT\n";
            setApplicationReturnValue (2);
            quit();
        }
    }

    void shutdown() override
    {
        if (driver != nullptr)
            setApplicationReturnValue (driver->result);
        driver.reset();
    }

    void systemRequestedQuit() override { quit(); }
    void anotherInstanceStarted (const juce::String&) override {}

private:
    std::unique_ptr<Driver> driver;
};

// The shared code is built as a plug-in, where the macro only defines the
// factory; the entry point is spelt out.
START_JUCE_APPLICATION (DriverApp)
JUCE_MAIN_FUNCTION_DEFINITION
