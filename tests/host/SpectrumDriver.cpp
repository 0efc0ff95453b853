// The processor and its editor on a JACK device, run the way JUCE's standalone
// wrapper runs them (an AudioDeviceManager, an AudioProcessorPlayer and the
// editor in a native window), with the test signal driven from here: pink
// noise first, then a sine. The wrapper itself restores its saved state with
// the test signal switched off, and nothing on screen switches it on yet.
//
//   SpectrumDriver --run OUTDIR SINE_HZ
//       writes OUTDIR/pink.txt once pink noise has played for a while, waits
//       for OUTDIR/pink.done, switches to the sine, writes OUTDIR/sine.txt,
//       waits for OUTDIR/sine.done and quits. Each report holds the audio
//       device, the plot in screen coordinates, the frequency axis and the
//       analyser's own loudest bin.
//   SpectrumDriver --check SHOT.png REPORT.txt pink|sine SINE_HZ
//       finds the trace in the screenshot and checks it against the report.
#include "JackEditorHost.h"
#include "editor/OrvantaAudioProcessorEditor.h"
#include "engine/ParameterIDs.h"

#include <juce_audio_utils/juce_audio_utils.h>

#include <algorithm>
#include <cmath>
#include <iostream>
#include <map>

namespace
{
using namespace orvanta;
using namespace orvanta::hosttest;

constexpr int kTickMs = 100;
/** Long enough for the analyser to settle on a new signal. */
constexpr int kSettleTicks = 30;
constexpr int kTimeoutTicks = 1200;
constexpr int kSineIndex = 0;

// The check: how near a pixel must be to the trace colour, and how far the
// drawn peak may lie from the axis position of the sine.
constexpr int kColourTolerance = 90;
constexpr float kPeakTolerancePx = 6.0f;
constexpr float kMinPeakProminencePx = 80.0f;
constexpr float kMinPinkCoverage = 0.8f;

int distance (juce::Colour a, juce::Colour b)
{
    return std::abs (a.getRed() - b.getRed()) + std::abs (a.getGreen() - b.getGreen())
           + std::abs (a.getBlue() - b.getBlue());
}

/** Returns 0 when the screenshot shows what the report says. */
int check (const juce::File& shotFile, const juce::File& reportFile, const juce::String& phase, float sineHz)
{
    auto report = readKeyValues (reportFile);
    const auto image = juce::ImageFileFormat::loadFrom (shotFile);
    if (! image.isValid() || report.empty())
    {
        std::cout << "cannot read " << shotFile.getFullPathName() << " or " << reportFile.getFullPathName() << "\n";
        return 1;
    }

    const int plotX = report["plotX"].getIntValue(), plotY = report["plotY"].getIntValue();
    const int plotW = report["plotW"].getIntValue(), plotH = report["plotH"].getIntValue();
    const float minHz = report["minHz"].getFloatValue(), maxHz = report["maxHz"].getFloatValue();
    const bool linear = report["scale"].getIntValue() == 1;
    const auto trace = juce::Colour ((juce::uint32) report["traceColour"].getHexValue64());
    const juce::Rectangle<int> button (report["buttonX"].getIntValue(), report["buttonY"].getIntValue(),
                                       report["buttonW"].getIntValue(), report["buttonH"].getIntValue());

    std::cout << phase << ": device " << report["deviceType"] << " / " << report["deviceName"] << " at "
              << report["sampleRate"] << " Hz; plot " << plotX << "," << plotY << " " << plotW << "x" << plotH
              << "; axis " << minHz << " .. " << maxHz << (linear ? " Hz linear" : " Hz log") << "\n";
    if (report["deviceType"] != "JACK")
    {
        std::cout << "the audio device is not JACK\n";
        return 1;
    }

    auto xOfFrequency = [&] (float hz)
    {
        const float t = linear ? (hz - minHz) / (maxHz - minHz) : std::log2 (hz / minHz) / std::log2 (maxHz / minHz);
        return (float) plotX + t * (float) plotW;
    };

    // The topmost trace-coloured pixel of every column inside the plot.
    std::vector<int> top ((size_t) plotW, -1);
    for (int c = 1; c < plotW - 1; ++c)
        for (int y = plotY + 1; y < plotY + plotH - 1; ++y)
        {
            const int x = plotX + c;
            if (button.contains (x, y))
                continue;
            if (distance (image.getPixelAt (x, y), trace) <= kColourTolerance)
            {
                top[(size_t) c] = y;
                break;
            }
        }

    if (phase == "pink")
    {
        const int from = (int) (xOfFrequency (50.0f) - (float) plotX);
        const int to = (int) (xOfFrequency (10000.0f) - (float) plotX);
        int covered = 0, lifted = 0;
        for (int c = from; c < to; ++c)
            if (top[(size_t) c] >= 0)
            {
                ++covered;
                if (top[(size_t) c] < plotY + plotH * 3 / 4)
                    ++lifted;
            }
        const float coverage = (float) covered / (float) (to - from);
        const float liftedShare = (float) lifted / (float) (to - from);
        std::cout << "pink noise: trace in " << juce::roundToInt (coverage * 100.0f) << " % of the columns from 50 Hz"
                  << " to 10 kHz, above the lowest quarter in " << juce::roundToInt (liftedShare * 100.0f) << " %\n";
        return coverage >= kMinPinkCoverage && liftedShare >= kMinPinkCoverage ? 0 : 1;
    }

    int best = -1;
    for (int c = 0; c < plotW; ++c)
        if (top[(size_t) c] >= 0 && (best < 0 || top[(size_t) c] < top[(size_t) best]))
            best = c;
    if (best < 0)
    {
        std::cout << "no trace found\n";
        return 1;
    }
    // The middle of the columns that share the highest point.
    int last = best;
    while (last + 1 < plotW && top[(size_t) last + 1] == top[(size_t) best])
        ++last;
    const float peakX = (float) plotX + (float) (best + last) * 0.5f;
    const float expectedX = xOfFrequency (sineHz);

    std::vector<int> tops;
    for (auto t : top)
        if (t >= 0)
            tops.push_back (t);
    std::nth_element (tops.begin(), tops.begin() + (long) tops.size() / 2, tops.end());
    const float prominence = (float) (tops[tops.size() / 2] - top[(size_t) best]);
    const float analyserPeak = report["analyserPeakHz"].getFloatValue();

    std::cout << "sine " << sineHz << " Hz: drawn peak at x " << peakX << " (y " << top[(size_t) best]
              << "), the axis puts " << sineHz << " Hz at x " << expectedX << "; " << prominence
              << " px above the median trace; the analyser's loudest bin " << analyserPeak << " Hz\n";

    const bool ok = std::abs (peakX - expectedX) <= kPeakTolerancePx && prominence >= kMinPeakProminencePx
                    && std::abs (analyserPeak - sineHz) <= sineHz * 0.02f;
    return ok ? 0 : 1;
}

//==============================================================================
/** Plays pink noise, then the sine, writing a report at each stage and waiting
    for the screenshot script between them. */
class Driver : private JackEditorHost,
               private juce::Timer
{
public:
    Driver (juce::File dir, float hz) : outDir (std::move (dir)), sineHz (hz)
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
        juce::JUCEApplicationBase::quit();
    }

    void timerCallback() override
    {
        if (++ticks > kTimeoutTicks)
        {
            std::cout << "timed out waiting for the screenshots\n";
            finish (1);
        }
        else if (stage == 0 && ticks >= kSettleTicks)
        {
            writeReport ("pink");
            stage = 1;
        }
        else if (stage == 1 && outDir.getChildFile ("pink.done").exists())
        {
            setParameter (*processor, ParameterIDs::testSignalFreq, sineHz);
            setParameter (*processor, ParameterIDs::testSignalType, (float) kSineIndex);
            switchedAt = ticks;
            stage = 2;
        }
        else if (stage == 2 && ticks - switchedAt >= kSettleTicks)
        {
            writeReport ("sine");
            stage = 3;
        }
        else if (stage == 3 && outDir.getChildFile ("sine.done").exists())
        {
            finish (0);
        }
    }

    void writeReport (const juce::String& phase)
    {
        auto& view = editor->getSpectrumAnalyzer();
        const auto plot = view.localAreaToGlobal (view.getPlotArea()).toNearestInt();
        const auto button = view.getFullscreenButton().getScreenBounds();
        const auto& range = view.getRange();
        auto* device = deviceManager.getCurrentAudioDevice();

        const auto& db = view.getAnalysisDb (0);
        const auto loudest = std::max_element (db.begin(), db.end()) - db.begin();
        const double rate = device != nullptr ? device->getCurrentSampleRate() : 0.0;

        juce::String text;
        text << "deviceType=" << deviceManager.getCurrentAudioDeviceType() << "\n"
             << "deviceName=" << (device != nullptr ? device->getName() : juce::String()) << "\n"
             << "sampleRate=" << rate << "\n"
             << "plotX=" << plot.getX() << "\nplotY=" << plot.getY() << "\nplotW=" << plot.getWidth()
             << "\nplotH=" << plot.getHeight() << "\n"
             << "buttonX=" << button.getX() << "\nbuttonY=" << button.getY() << "\nbuttonW=" << button.getWidth()
             << "\nbuttonH=" << button.getHeight() << "\n"
             << "minHz=" << range.minFreq << "\nmaxHz=" << range.maxFreq << "\nscale=" << (int) range.frequencyScale
             << "\n"
             << "traceColour=" << juce::String::toHexString ((juce::int64) view.getMidColour().getARGB()) << "\n"
             << "analyserPeakHz=" << (double) loudest * rate / view.getFftSize() << "\n";
        outDir.getChildFile (phase + ".txt").replaceWithText (text);
    }

    juce::File outDir;
    float sineHz = 1000.0f;
    int ticks = 0;
    int stage = 0;
    int switchedAt = 0;
};
} // namespace

/** A JUCE application, so that JUCE installs its X error handlers as the
    standalone wrapper's application does. */
class DriverApp : public juce::JUCEApplication
{
public:
    const juce::String getApplicationName() override { return "OrvantaSpectrumDriver"; }
    const juce::String getApplicationVersion() override { return "1"; }
    bool moreThanOneInstanceAllowed() override { return true; }

    void initialise (const juce::String&) override
    {
        const auto args = getCommandLineParameterArray();
        if (args.size() == 5 && args[0] == "--check")
        {
            const auto cwd = juce::File::getCurrentWorkingDirectory();
            setApplicationReturnValue (check (cwd.getChildFile (args[1]), cwd.getChildFile (args[2]), args[3],
                                              args[4].getFloatValue()));
            quit();
        }
        else if (args.size() == 3 && args[0] == "--run")
        {
            driver = std::make_unique<Driver> (juce::File::getCurrentWorkingDirectory().getChildFile (args[1]),
                                               args[2].getFloatValue());
        }
        else
        {
            std::cout << "usage: --run OUTDIR SINE_HZ | --check SHOT REPORT pink|sine SINE_HZ\n";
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
