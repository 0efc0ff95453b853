#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace orvanta
{

/** The waveform strip of the reference panel: the overview peaks of the loaded
    file, the loop region with its edges and the play head, and the mouse
    gestures that edit the loop. While no file is shown it displays a one-line
    message and a press asks the owner to browse.

    It knows nothing of files, players or threads: the owner gives it peaks,
    duration, loop, play head and message, and hears of loop edits through
    `onLoopChanged`. Message thread only. */
class ReferenceWaveform : public juce::Component
{
public:
    ReferenceWaveform();
    ~ReferenceWaveform() override;

    /** After every accepted loop change, in seconds; `finished` is true for a
        click and at the end of a drag, false for the steps of a drag. */
    std::function<void (double start, double end, bool finished)> onLoopChanged;
    /** A press while no file is shown. */
    std::function<void()> onClickEmpty;

    /** Takes over the per-bucket lowest and highest sample values (the same
        bucket indexes in both; arrays of different lengths draw the shorter
        length) and the file's duration; 0 shows no file. The loop is kept. */
    void setData (juce::Array<float> minPeaks, juce::Array<float> maxPeaks, double durationSeconds);
    /** The text shown while no file is shown. */
    void setMessage (const juce::String& text);
    /** Seconds in the file, -1 for none. A change below 1e-4 s is ignored; a
        change repaints only the columns of the old and the new play head. */
    void setPlayheadSeconds (double seconds);

    /** The loop edit of the gestures: kept inside the file, at least
        min(duration, 1) s and at most 60 s long; reports through
        `onLoopChanged` unless it changes nothing and is not `finished`. */
    void setLoop (double start, double end, bool finished);
    /** Stores the loop as given and repaints; reports nothing. */
    void setLoopDirect (double start, double end);

    /** What lies under x: 0 outside the loop, 1 inside, 2 the start edge,
        3 the end edge (edges reach 6 px; the start edge wins a tie). */
    int hitZone (float x) const;

    double getLoopStart() const noexcept { return loopStart; }
    double getLoopEnd() const noexcept { return loopEnd; }
    double getDurationSeconds() const noexcept { return durationSeconds; }
    double getPlayheadSeconds() const noexcept { return playheadSeconds; }
    const juce::String& getMessage() const noexcept { return message; }
    /** A file is shown while the duration is above 0. */
    bool isShowingFile() const noexcept { return durationSeconds > 0.0; }

    /** 0 without a file, else t / duration of the width. */
    double secondsToX (double seconds) const noexcept;
    /** 0 without a file or width, else x / width of the duration, inside the file. */
    double xToSeconds (double x) const noexcept;

    static constexpr double kMinLoopSeconds = 1.0;
    static constexpr double kMaxLoopSeconds = 60.0;
    static constexpr double kDefaultLoopEnd = 20.0;
    static constexpr float kEdgeGrabPixels = 6.0f;
    static constexpr double kPlayheadTolerance = 1.0e-4;

    enum DragMode
    {
        dragNone = 0,
        dragMove = 1,
        dragStartEdge = 2,
        dragEndEdge = 3
    };

    void mouseMove (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;

private:
    /** The strip of pixels the play head at these seconds covers, for a partial repaint. */
    juce::Rectangle<int> playheadArea (double seconds) const;

    juce::Array<float> minPeaks;
    juce::Array<float> maxPeaks;
    double durationSeconds = 0.0;
    double loopStart = 0.0;
    double loopEnd = kDefaultLoopEnd;
    double playheadSeconds = -1.0;
    juce::String message;
    int dragMode = dragNone;
    double dragOffsetSeconds = 0.0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ReferenceWaveform)
};

} // namespace orvanta
