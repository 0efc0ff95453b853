/*
 * Turns timer samples and the processor's atomics into a four-line readout. Each tick derives a
 * CPU percentage from the difference between two samples, then `makeSummary` condenses the figures
 * into a string whose change triggers a repaint. Painting doesn't use that string: `paint` asks
 * `describeLines`, which reads the atomics afresh, so it can show newer values than the last tick
 * saw. The processor pointer isn't owned and is dereferenced on ticks, paints and clicks, so it
 * must be cleared through `setProcessor` before the processor is destroyed.
 */
#include "editor/PerformanceDisplay.h"

#include "engine/OrvantaAudioProcessor.h"
#include "ui/MonoTypefaces.h"
#include "ui/PixelAlignedCachedImage.h"
#include "ui/ThemePalette.h"

#include <chrono>
#include <cmath>
#include <ctime>

namespace orvanta
{

std::optional<double> processCpuSeconds()
{
    timespec now {};
    if (clock_gettime (CLOCK_PROCESS_CPUTIME_ID, &now) != 0)
        return std::nullopt;
    return static_cast<double> (now.tv_sec) + static_cast<double> (now.tv_nsec) * 1.0e-9;
}

std::int64_t steadyClockNanoseconds()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds> (
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

const juce::Colour PerformanceDisplay::kBackdrop { 0xcc000000 };
const juce::Colour PerformanceDisplay::kFrame { 0xff808080 };
const juce::Colour PerformanceDisplay::kGood { 0xff90ee90 };
const juce::Colour PerformanceDisplay::kWarning { 0xffffff00 };
const juce::Colour PerformanceDisplay::kBad { 0xffff0000 };
const juce::Colour PerformanceDisplay::kUnavailable { 0xff808080 };

namespace
{
// Both bounds belong to the worse band: a block of exactly 1.0 ms is a warning and one of 3.0 ms
// is bad. NaN fails both comparisons and so ends up bad.
juce::Colour colourForThresholds (double value, double warnFrom, double badFrom)
{
    if (value < warnFrom)
        return PerformanceDisplay::kGood;
    if (value < badFrom)
        return PerformanceDisplay::kWarning;
    return PerformanceDisplay::kBad;
}
} // namespace

juce::Colour PerformanceDisplay::colourForBlockMs (double ms)
{
    return colourForThresholds (ms, 1.0, 3.0);
}

juce::Colour PerformanceDisplay::colourForPercent (double percent)
{
    return colourForThresholds (percent, 25.0, 75.0);
}

PerformanceDisplay::PerformanceDisplay()
{
    setPixelAlignedCaching (*this, true);
    // Sampling runs while the display is hidden, so the first figures are
    // ready the moment it is shown.
    startTimer (kSampleIntervalMs);
}

PerformanceDisplay::~PerformanceDisplay()
{
    stopTimer();
}

void PerformanceDisplay::setProcessor (OrvantaAudioProcessor* newProcessor)
{
    if (processor == newProcessor)
        return;
    processor = newProcessor;
    // Without this the old readout would stay until a tick found a different summary.
    repaint();
}

void PerformanceDisplay::timerCallback()
{
    const auto now = clockSource();

    if (const auto cpu = cpuTimeSource())
    {
        // The first successful sample only sets the baseline; there is nothing to subtract from it
        // yet.
        if (cpuPrimed)
        {
            const double dt = static_cast<double> (now - lastSampleTime) * 1.0e-9;
            // If the clock hasn't advanced, the division is skipped and the previous percentage
            // stands.
            if (dt > 0.0)
            {
                // CPU seconds per elapsed second: 0.15 s used over 0.1 s gives 150, more than one
                // core's worth.
                const double percent = (*cpu - lastCpuSeconds) / dt * 100.0;
                cpuPercent = percent > 0.0 ? percent : 0.0;
            }
        }
        lastCpuSeconds = *cpu;
        lastSampleTime = now;
        cpuPrimed = true;
    }
    else
    {
        // The sampler keeps its last good sample, so the next success measures
        // across the gap.
        cpuPercent = -1.0;
    }

    auto newSummary = makeSummary();
    if (newSummary != summary)
    {
        summary = std::move (newSummary);
        repaint();
    }
}

// Figures are rounded to the shown precision, so a move from 1.231 to 1.234 ms yields the same
// text and no repaint. The bars keep neighbours apart: 1 and 23 can't read like 12 and 3.
juce::String PerformanceDisplay::makeSummary() const
{
    juce::String text;
    if (processor != nullptr)
    {
        const auto& stats = processor->loadStats;
        text << juce::String (stats.averageMs.load(), 2) << "|"
             << juce::String (juce::roundToInt (stats.loadPercent.load())) << "|";
    }
    text << juce::String (juce::roundToInt (cpuPercent)) << "|" << juce::String (juce::roundToInt (gpuPercent)) << "|";
    return text;
}

std::array<PerformanceDisplay::Line, 4> PerformanceDisplay::describeLines() const
{
    std::array<Line, 4> lines;
    if (processor == nullptr)
        return lines;

    const auto& stats = processor->loadStats;
    // One load per figure, so a line's text and colour agree even if the atomic changes meanwhile.
    const double averageMs = stats.averageMs.load();
    const double loadPercent = stats.loadPercent.load();

    lines[0] = { juce::String::formatted ("Avg: %.2f ms", averageMs), colourForBlockMs (averageMs) };
    lines[1] = { juce::String::formatted ("DSP: %.0f%%", loadPercent), colourForPercent (loadPercent) };
    lines[2] = cpuPercent < 0.0
                   ? Line { "CPU: --", kUnavailable }
                   : Line { juce::String::formatted ("CPU: %.0f%%", cpuPercent), colourForPercent (cpuPercent) };
    lines[3] = { "GPU: n/a", kUnavailable };
    return lines;
}

void PerformanceDisplay::paint (juce::Graphics& g)
{
    g.fillAll (kBackdrop);
    g.setColour (kFrame);
    g.drawRect (getLocalBounds(), 1);

    g.setFont (monoFont (kFontHeight * ThemePalette::textScale));

    if (processor == nullptr)
    {
        g.setColour (juce::Colours::white);
        g.drawText ("No processor", getLocalBounds(), juce::Justification::centred, true);
        return;
    }

    const int textWidth = juce::jmax (getWidth() - 2 * kInset, 0);
    int y = kInset;
    for (const auto& line : describeLines())
    {
        g.setColour (line.colour);
        g.drawText (line.text, juce::Rectangle<int> (kInset, y, textWidth, kLineHeight),
                    juce::Justification::centredLeft, true);
        y += kLineHeight;
    }
}

void PerformanceDisplay::mouseDown (const juce::MouseEvent&)
{
    if (processor == nullptr)
        return;
    processor->loadStats.resetAll();
    repaint();
}

} // namespace orvanta
