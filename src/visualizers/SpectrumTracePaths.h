#pragma once

#include "visualizers/DisplayRange.h"

#include <juce_graphics/juce_graphics.h>

#include <utility>
#include <vector>

namespace orvanta
{

/** Turns per-bin dB arrays into trace outlines in plot coordinates: one point per
    horizontal bucket, then either a Ramer-Douglas-Peucker simplification or a
    Catmull-Rom smoothed curve. Its scratch lists are reused between calls, so
    building allocates only when a larger size is needed for the first time.
    Message thread only. */
class SpectrumTracePaths
{
public:
    /** Bins that fall into one bucket of this many pixel columns share one point:
        the nearest integer to width / 512, ties to even, at least 1. */
    static int bucketWidth (float width) noexcept;

    /** x of every bin inside a plot of the given width (bin 0, DC, is never
        placed and keeps its value). Leaves binX untouched when the bin width or
        the plot width is not a positive finite number. Allocates when the bin
        count grows. */
    static void computeBinPositions (std::vector<float>& binX, int numBins, double sampleRate, int fftSize,
                                     const DisplayRange& range, float width);

    /** The share of the distance to the newest analysis the shown traces cover per
        update: 1 without interpolation, else (rate / 60) / hop clamped to 0..1. */
    static float interpolationFactor (bool interpolation, double sampleRate, int hopSize) noexcept;

    /** Replaces the path's content by the trace of dB (numValues values) at the
        bins' x positions. height and yOffset place the trace (split view uses
        half the height); closeToBottom closes it along the bottom for filling.
        Empty when fewer than 3 bins or no bin positions are known. */
    void buildCurvePath (juce::Path& path, const float* dB, int numValues, const std::vector<float>& binX,
                         const DisplayRange& range, float width, float height, bool closeToBottom, float yOffset,
                         bool simplify);

    /** The points of the last path built (after bucketing). */
    const std::vector<juce::Point<float>>& getPoints() const noexcept { return points; }

    /** Points farther than this from the simplified line are kept, in pixels. */
    static constexpr float kSimplifyTolerance = 1.0f;
    /** Neighbours closer than this are joined by a straight line, in pixels. */
    static constexpr float kSmoothMinGap = 3.5f;
    /** Plots wider than 1.5 times this get buckets wider than one column. */
    static constexpr float kBucketDivisor = 512.0f;

private:
    void collectPoints (const float* dB, int n, const std::vector<float>& binX, const DisplayRange& range,
                        float width, float height, float yOffset);
    void simplifyPoints();

    std::vector<juce::Point<float>> points;
    std::vector<char> keepFlags;
    std::vector<std::pair<int, int>> stack;
};

} // namespace orvanta
