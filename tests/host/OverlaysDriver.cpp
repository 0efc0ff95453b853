// The editor in a native window with a header bar wired to the editor's
// overlay commands the way the editor's own header is (SETTINGS opens the
// settings, SNAPSHOT takes a snapshot, the logo's "g" opens the game), so that
// a script can click them with xdotool and photograph the result.
//
//   OverlaysDriver --run OUTDIR
//       every 100 ms writes OUTDIR/state.txt: where the controls are on the
//       screen and what the editor shows; quits when OUTDIR/quit appears.
//   OverlaysDriver --cannon-moved BEFORE.png AFTER.png STATE.txt
//       0 when the cannon row of the game (from the state) shows the cannon
//       further left in AFTER than in BEFORE.
#include "JackEditorHost.h"
#include "editor/HeaderBar.h"
#include "editor/OrvantaAudioProcessorEditor.h"

#include <juce_audio_utils/juce_audio_utils.h>

#include <iostream>
#include <map>
#include <optional>

namespace
{
using namespace orvanta;
using namespace orvanta::hosttest;

constexpr int kTickMs = 100;
/** How far a pixel must be from the game's background to count as drawn. */
constexpr int kDrawnDistance = 60;
/** The cannon must have moved at least this many screen pixels. */
constexpr float kMinCannonShift = 20.0f;
/** Keeps the playfield's frame out of the cannon row. */
constexpr int kFrameClearance = 4;

juce::String rectangleText (juce::Rectangle<int> r)
{
    return juce::String (r.getX()) + " " + juce::String (r.getY()) + " " + juce::String (r.getWidth()) + " "
           + juce::String (r.getHeight());
}

juce::String centreText (juce::Component& c)
{
    const auto centre = c.getScreenBounds().getCentre();
    return juce::String (centre.x) + " " + juce::String (centre.y);
}

int distance (juce::Colour a, juce::Colour b)
{
    return juce::jmax (std::abs (a.getRed() - b.getRed()), std::abs (a.getGreen() - b.getGreen()),
                       std::abs (a.getBlue() - b.getBlue()));
}

/** The mean x of the drawn pixels in a band of a screenshot. */
std::optional<float> drawnCentre (const juce::Image& image, juce::Rectangle<int> band)
{
    double sum = 0.0;
    int count = 0;
    for (int y = band.getY(); y < band.getBottom(); ++y)
        for (int x = band.getX(); x < band.getRight(); ++x)
            if (distance (image.getPixelAt (x, y), SpaceInvadersOverlay::kBackground) > kDrawnDistance)
            {
                sum += x;
                ++count;
            }
    if (count == 0)
        return std::nullopt;
    return (float) (sum / count);
}

int checkCannonMoved (const juce::File& beforeFile, const juce::File& afterFile, const juce::File& stateFile)
{
    auto state = readKeyValues (stateFile);
    juce::StringArray parts;
    parts.addTokens (state["cannonBand"], " ", {});
    if (parts.size() != 4)
    {
        std::cout << "no cannon band in the state\n";
        return 1;
    }
    const juce::Rectangle<int> band (parts[0].getIntValue(), parts[1].getIntValue(), parts[2].getIntValue(),
                                     parts[3].getIntValue());
    const auto before = drawnCentre (juce::ImageFileFormat::loadFrom (beforeFile), band);
    const auto after = drawnCentre (juce::ImageFileFormat::loadFrom (afterFile), band);
    if (! before || ! after)
    {
        std::cout << "no cannon drawn in the band " << band.toString() << "\n";
        return 1;
    }
    std::cout << "cannon centre in the screenshots: " << *before << " before, " << *after << " after holding Left\n";
    return *before - *after >= kMinCannonShift ? 0 : 1;
}

//==============================================================================
class Driver : private juce::Timer
{
public:
    explicit Driver (juce::File dir) : outDir (std::move (dir))
    {
        processor = std::make_unique<OrvantaAudioProcessor>();
        editor.reset (dynamic_cast<OrvantaAudioProcessorEditor*> (processor->createEditorIfNeeded()));

        // The editor's own header rows for the overlays.
        header = std::make_unique<HeaderBar> ([this] { editor->togglePreferencesPanel(); }, nullptr);
        header->onSnapshot = [this] { editor->takeSnapshot(); };
        header->onToggleGame = [this] { editor->toggleGame(); };
        header->onAbout = [this] { editor->toggleAboutPanel(); };
        header->setPresetManager (&editor->getPresetManager());
        header->setHintManager (&editor->getHintManager());
        auto& content = editor->getContentRoot();
        content.addAndMakeVisible (*header);
        header->setBounds (EditorLayout::kSideMargin, 0, content.getWidth() - 2 * EditorLayout::kSideMargin,
                           EditorLayout::kHeaderHeight);
        header->toBehind (&editor->getPerformanceDisplay());

        window = std::make_unique<DriverWindow>();
        window->setContentNonOwned (editor.get(), true);
        window->setTopLeftPosition (0, 0);
        window->setVisible (true);
        startTimer (kTickMs);
    }

    ~Driver() override
    {
        stopTimer();
        window->clearContentComponent();
        editor->getContentRoot().removeChildComponent (header.get());
        header.reset();
        processor->editorBeingDeleted (editor.get());
        editor.reset();
        window.reset();
        processor.reset();
    }

private:
    void timerCallback() override
    {
        if (outDir.getChildFile ("quit").exists())
        {
            stopTimer();
            juce::JUCEApplicationBase::quit();
            return;
        }
        writeState();
    }

    void writeState()
    {
        juce::String text;
        text << "editor=" << rectangleText (editor->getScreenBounds()) << "\n"
             << "snapshot=" << centreText (header->snapshotPill) << "\n"
             << "settings=" << centreText (header->settingsPill) << "\n"
             << "hint=" << editor->getHintBar().getHint().text << "\n"
             << "hintBar=" << rectangleText (editor->getHintBar().getScreenBounds()) << "\n";

        const auto secret = header->logo.getSecretArea();
        if (! secret.isEmpty())
        {
            const auto centre = header->logo.localPointToGlobal (secret.getCentre()).roundToInt();
            text << "g=" << centre.x << " " << centre.y << "\n";
        }

        if (auto* panel = editor->getPreferencePanel(); panel != nullptr && panel->isVisible())
        {
            text << "settingsOpen=1\ncurrentTab=" << panel->getCurrentTab() << "\n";
            for (int i = 0; i < PreferencePanel::kNumTabs; ++i)
                text << "tab" << i << "=" << centreText (panel->getTabButton (i)) << "\n";
        }
        else
        {
            text << "settingsOpen=0\n";
        }

        if (auto* game = editor->getGameOverlay())
        {
            // The cannon's row of the playfield, in screen pixels.
            const auto field = game->getPlayfieldArea();
            const float scale = game->getPlayfieldScale();
            const float top = field.getY() + scale * SpaceInvadersGame::kCannonTop;
            const auto band = game->localAreaToGlobal (
                juce::Rectangle<float> (field.getX(), top, field.getWidth(), scale * SpaceInvadersGame::kCannonHeight)
                    .getSmallestIntegerContainer()
                    .reduced (kFrameClearance, 0));
            text << "gameOpen=1\ngameFocus=" << (game->hasKeyboardFocus (true) ? 1 : 0) << "\ncannonX="
                 << game->getGame().cannonX << "\ncannonBand=" << rectangleText (band) << "\n";
        }
        else
        {
            text << "gameOpen=0\n";
        }

        const auto file = outDir.getChildFile ("state.txt");
        const auto temporary = outDir.getChildFile ("state.tmp");
        if (temporary.replaceWithText (text, false, false, "\n"))
            temporary.moveFileTo (file);
    }

    juce::File outDir;
    std::unique_ptr<OrvantaAudioProcessor> processor;
    std::unique_ptr<OrvantaAudioProcessorEditor> editor;
    std::unique_ptr<HeaderBar> header;
    std::unique_ptr<DriverWindow> window;
};
} // namespace

class DriverApp : public juce::JUCEApplication
{
public:
    const juce::String getApplicationName() override { return "OrvantaOverlaysDriver"; }
    const juce::String getApplicationVersion() override { return "1"; }
    bool moreThanOneInstanceAllowed() override { return true; }

    void initialise (const juce::String&) override
    {
        const auto args = getCommandLineParameterArray();
        const auto cwd = juce::File::getCurrentWorkingDirectory();
        if (args.size() == 4 && args[0] == "--cannon-moved")
        {
            setApplicationReturnValue (checkCannonMoved (cwd.getChildFile (args[1]), cwd.getChildFile (args[2]),
                                                         cwd.getChildFile (args[3])));
            quit();
        }
        else if (args.size() == 2 && args[0] == "--run")
        {
            driver = std::make_unique<Driver> (cwd.getChildFile (args[1]));
        }
        else
        {
            std::cout << "usage: --run OUTDIR | --cannon-moved BEFORE AFTER STATE\n";
            setApplicationReturnValue (2);
            quit();
        }
    }

    void shutdown() override { driver.reset(); }
    void systemRequestedQuit() override { quit(); }
    void anotherInstanceStarted (const juce::String&) override {}

private:
    std::unique_ptr<Driver> driver;
};

// The shared code is built as a plug-in, where the macro only defines the
// factory; the entry point is spelt out.
START_JUCE_APPLICATION (DriverApp)
JUCE_MAIN_FUNCTION_DEFINITION
