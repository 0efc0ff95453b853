#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <cstdint>
#include <functional>
#include <optional>

namespace orvanta
{

class OrvantaAudioProcessor;

/** CPU time used so far by the whole process (every thread), in seconds;
    empty when the system cannot tell. */
std::optional<double> processCpuSeconds();

/** The monotonic clock, in nanoseconds. */
std::int64_t steadyClockNanoseconds();

/** A small translucent readout of how long the processor's blocks take, how
    much of the real-time budget that is, and how much CPU time the whole
    process uses. A click zeroes the processor's timing statistics.

    Its own 100 ms timer samples the process CPU time whether the display is
    shown or not, and repaints only when one of the shown figures changed.
    Message thread only; the statistics are the processor's atomics. */
class PerformanceDisplay : public juce::Component, private juce::Timer
{
public:
    /** Installs the cached image and starts sampling at once. */
    PerformanceDisplay();
    ~PerformanceDisplay() override;

    /** The processor whose statistics are shown; null shows "No processor". */
    void setProcessor (OrvantaAudioProcessor* newProcessor);
    OrvantaAudioProcessor* getProcessor() const noexcept { return processor; }

    /** Where the CPU time and the clock come from; tests replace them. The CPU
        source returns empty when the query fails. */
    std::function<std::optional<double>()> cpuTimeSource = processCpuSeconds;
    std::function<std::int64_t()> clockSource = steadyClockNanoseconds;

    /** One CPU sample, then a repaint when a shown figure changed. */
    void timerCallback() override;

    void paint (juce::Graphics&) override;
    void mouseDown (const juce::MouseEvent&) override;

    /** One line of the readout as `paint` draws it. */
    struct Line
    {
        juce::String text;
        juce::Colour colour;
    };

    /** The four lines from the processor's figures of this moment; all four
        empty without a processor. */
    std::array<Line, 4> describeLines() const;

    /** Process CPU load in percent of one core (can exceed 100); negative
        until two samples were taken, or after a failed query. */
    double getCpuPercent() const noexcept { return cpuPercent; }
    const juce::String& getSummary() const noexcept { return summary; }

    static constexpr int kSampleIntervalMs = 100;
    static constexpr int kLineHeight = 14;
    static constexpr int kInset = 5;
    static constexpr float kFontHeight = 12.0f;

    static const juce::Colour kBackdrop;
    static const juce::Colour kFrame;
    static const juce::Colour kGood;
    static const juce::Colour kWarning;
    static const juce::Colour kBad;
    static const juce::Colour kUnavailable;

    /** The colour of a block time in ms: under 1 good, under 3 warning, else
        bad. */
    static juce::Colour colourForBlockMs (double ms);
    /** The colour of a load in percent: under 25 good, under 75 warning, else
        bad. */
    static juce::Colour colourForPercent (double percent);

private:
    juce::String makeSummary() const;

    OrvantaAudioProcessor* processor = nullptr;
    double cpuPercent = -1.0;
    // Measured by nothing: the software renderer has no GPU to ask.
    double gpuPercent = -1.0;
    double lastCpuSeconds = 0.0;
    std::int64_t lastSampleTime = 0;
    bool cpuPrimed = false;
    juce::String summary;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PerformanceDisplay)
};

} // namespace orvanta
