// The processor and its editor on a JACK device, run the way JUCE's standalone
// wrapper runs them (an AudioDeviceManager, an AudioProcessorPlayer and the
// editor in a native window), with pink noise from the test signal as a live
// signal. It steps through every view the editor holds, in each of the three
// themes, then the split spectrum and oscilloscope and the loudness panel in
// silence after the audio device restarted, and waits for a screenshot of each.
//
//   EditorDriver --run OUTDIR
//       for each scene writes OUTDIR/<scene>.txt (the editor's screen bounds,
//       the shown view's screen bounds, the theme's background colour and what
//       the scene's probe needs) and waits for OUTDIR/<scene>.done; writes
//       OUTDIR/finished and quits.
//   EditorDriver --check SHOT.png REPORT.txt
//       checks that the screenshot shows the editor in the scene's theme with
//       live content in the view, and the scene's probe: the level labels of
//       split panes each on their own side of the separator, or the loudness
//       panel's dynamics values without a status colour.
#include "JackEditorHost.h"
#include "editor/OrvantaAudioProcessorEditor.h"
#include "engine/ParameterIDs.h"
#include "ui/ThemePalette.h"
#include "views/LufsMeterPanel.h"

#include <juce_audio_utils/juce_audio_utils.h>

#include <cmath>
#include <iostream>
#include <map>
#include <vector>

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
    bool split = false;
    /** The test signal off and the audio device closed and opened again. */
    bool silenceAfterRestart = false;
};

/** Every view the editor holds, in each theme; then the split views and the
    loudness panel in silence (last: the signal does not come back). */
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
    scenes.push_back ({ "spectrum-split-dark", 0, ViewMode::Spectrum, SidePanel::none, true });
    scenes.push_back ({ "oscilloscope-split-dark", 0, ViewMode::Oscilloscope, SidePanel::none, true });
    scenes.push_back ({ "loudness-silence-dark", 0, ViewMode::Spectrum, SidePanel::loudness, false, true });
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

juce::String toText (juce::Rectangle<int> r)
{
    return juce::String (r.getX()) + " " + juce::String (r.getY()) + " " + juce::String (r.getWidth()) + " "
           + juce::String (r.getHeight());
}

/** Split panes: in the label column, every run of rows with text lies on one
    side of the separator's rows [first, end) and is no taller than a line of
    the 12-pixel label font at the pixel scale. */
bool splitLabelsApart (const juce::Image& image, juce::Rectangle<int> column, juce::Range<int> separator,
                       float pixelScale, juce::Colour background)
{
    const int lineHeight = (int) std::ceil (12.0f * pixelScale);
    const auto rowHasInk = [&] (int y)
    {
        for (int x = column.getX(); x < column.getRight(); ++x)
            if (distance (image.getPixelAt (x, y), background) > kContentDistance)
                return true;
        return false;
    };
    std::vector<juce::Range<int>> runs;
    for (int y = column.getY(); y < column.getBottom(); ++y)
        if (rowHasInk (y))
        {
            if (! runs.empty() && runs.back().getEnd() == y)
                runs.back().setEnd (y + 1);
            else
                runs.push_back ({ y, y + 1 });
        }

    bool apart = runs.size() >= 4;
    for (const auto& run : runs)
        if (run.getLength() > lineHeight || run.intersects (separator))
        {
            std::cout << "  label rows " << run.getStart() << " to " << run.getEnd() - 1 << " (separator rows "
                      << separator.getStart() << " to " << separator.getEnd() - 1 << ")\n";
            apart = false;
        }
    std::cout << "  " << runs.size() << " labels in the column " << column.toString() << ", separator rows "
              << separator.getStart() << " to " << separator.getEnd() - 1 << "\n";
    return apart;
}

/** No pixel of the areas ("x y w h" groups) in a loudness status colour. */
bool noStatusColour (const juce::Image& image, const juce::String& areas)
{
    juce::StringArray parts;
    parts.addTokens (areas, " ", {});
    const auto hasStatusColour = [&] (juce::Rectangle<int> area)
    {
        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
                for (const auto status : { LufsMeterPanel::kRed, LufsMeterPanel::kOrange, LufsMeterPanel::kGreen })
                    if (distance (image.getPixelAt (x, y), juce::Colour (status)) <= kTraceTolerance)
                        return true;
        return false;
    };
    bool none = true;
    for (int i = 0; i + 3 < parts.size(); i += 4)
    {
        const juce::Rectangle<int> area (parts[i].getIntValue(), parts[i + 1].getIntValue(),
                                         parts[i + 2].getIntValue(), parts[i + 3].getIntValue());
        if (hasStatusColour (area))
        {
            std::cout << "  a status colour in " << area.toString() << "\n";
            none = false;
        }
    }
    return none;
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
    const bool silent = report.count ("dynamicsValues") > 0;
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
    bool probed = true;
    if (report.count ("labelColumn") > 0)
    {
        juce::StringArray separator;
        separator.addTokens (report["separator"], " ", {});
        probed = splitLabelsApart (image, readRectangle (report, "labelColumn"),
                                   { separator[0].getIntValue(), separator[1].getIntValue() },
                                   report["pixelScale"].getFloatValue(), background);
    }
    if (silent)
    {
        probed = noStatusColour (image, report["dynamicsValues"]);
        std::cout << "  DYNAMICS, AVG DYNAMICS and CREST " << (probed ? "without" : "with") << " a status colour\n";
    }
    // In silence the panel draws only its frame of texts: no live content to find.
    const bool contentShown = silent || tracePixels >= needed;
    return themeShown && contentShown && probed && report["deviceType"] == "JACK" && report["focus"] == "1" ? 0 : 1;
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
        editor->getSpectrumAnalyzer().setSplitView (scene.split);
        editor->getOscilloscopeView().setSplitView (scene.split);
        if (scene.silenceAfterRestart)
        {
            setParameter (*processor, ParameterIDs::testSignalEnable, 0.0f);
            deviceManager.closeAudioDevice();
            deviceManager.restartLastAudioDevice();
        }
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

        // The level labels left of the plot, down to the plot's bottom edge
        // (the time and frequency labels begin below it), in screen pixels:
        // the editor shows its content at its UI scale.
        auto& view = shownView (scene);
        const auto labelColumn = [&] (juce::Rectangle<float> plot, int left, int width)
        {
            const float separator = (float) (int) (plot.getY() + plot.getHeight() / 2.0f);
            const auto separatorRow = view.localAreaToGlobal (juce::Rectangle<float> (0.0f, separator, 1.0f, 1.0f));
            text << "labelColumn="
                 << toText (view.localAreaToGlobal (juce::Rectangle<int> (left, 0, width, (int) plot.getBottom() + 1)))
                 << "\n"
                 << "separator=" << (int) separatorRow.getY() << " " << (int) std::ceil (separatorRow.getBottom())
                 << "\n"
                 << "pixelScale=" << (float) view.getScreenBounds().getHeight() / (float) view.getHeight() << "\n";
        };
        if (scene.split && scene.view == ViewMode::Spectrum)
            labelColumn (editor->getSpectrumAnalyzer().getPlotArea(), 6, 26);
        if (scene.split && scene.view == ViewMode::Oscilloscope)
            labelColumn (editor->getOscilloscopeView().getPlotBounds(), 0, 36);
        if (scene.silenceAfterRestart)
        {
            // The values under the labels of DYNAMICS, AVG DYNAMICS and CREST
            // (an 11-pixel label and a 4-pixel gap).
            constexpr int labelRow = 11 + 4;
            auto& panel = editor->getLufsPanel();
            text << "dynamicsValues=";
            for (const int block : { 3, 4, 5 })
                text << toText (
                    panel.localAreaToGlobal (panel.getLayout().blocks[(size_t) block].withTrimmedTop (labelRow)))
                     << " ";
            text << "\n";
        }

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
