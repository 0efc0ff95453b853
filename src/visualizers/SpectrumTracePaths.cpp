#include "visualizers/SpectrumTracePaths.h"

#include "visualizers/SpectrumDrawing.h"

#include <algorithm>
#include <cmath>

namespace orvanta
{

namespace
{
/** Below this squared length a segment counts as a point. */
constexpr float kDegenerateSegment = 0.000001f;
/** Coordinates reserved per point: a quadratic segment takes a marker and four. */
constexpr int kCoordsPerPoint = 5;
/** The traces' reference refresh rate: interpolation covers (rate / 60) / hop. */
constexpr double kDisplayRateHz = 60.0;
} // namespace

int SpectrumTracePaths::bucketWidth (float width) noexcept
{
    if (! std::isfinite (width))
        return 1;
    // nearbyint rounds halves to even in the default rounding mode.
    return std::max (1, (int) std::nearbyint (width / kBucketDivisor));
}

void SpectrumTracePaths::computeBinPositions (std::vector<float>& binX, int numBins, double sampleRate,
                                              int fftSize, const DisplayRange& range, float width)
{
    const double binHz = fftSize > 0 ? sampleRate / (double) fftSize : 0.0;
    if (! std::isfinite (binHz) || binHz <= 0.0 || ! std::isfinite (width) || width <= 0.0f || numBins < 1)
        return;

    binX.resize ((size_t) numBins);
    for (int i = 1; i < numBins; ++i)
        binX[(size_t) i] = range.frequencyToX ((float) (i * binHz), width);
}

float SpectrumTracePaths::interpolationFactor (bool interpolation, double sampleRate, int hopSize) noexcept
{
    if (! interpolation || hopSize <= 0)
        return 1.0f;

    const double perFrame = sampleRate > 0.0 && std::isfinite (sampleRate) ? sampleRate / kDisplayRateHz
                                                                              : (double) hopSize;
    return (float) juce::jlimit (0.0, 1.0, perFrame / (double) hopSize);
}

void SpectrumTracePaths::collectPoints (const float* dB, int n, const std::vector<float>& binX,
                                        const DisplayRange& range, float width, float height, float yOffset)
{
    const int d = bucketWidth (width);
    const double inverseD = 1.0 / (double) d;

    points.clear();
    int lastBucket = 0;
    for (int i = 1; i < n; ++i)
    {
        const float x = binX[(size_t) i];

        // Only the bins next to the plot's edges can show: of the bins left of
        // it only the last one is kept, of those right of it only the first, so
        // the point count stays bounded by the width whatever the FFT size and range.
        if (x < 0.0f && i + 1 < n && binX[(size_t) i + 1] < 0.0f)
            continue;

        const float y = spectrum::levelToPaneY (dB[i], range.minDb, range.maxDb, yOffset, height);
        // Truncated toward zero, as the bucket rule wants; the clamp only keeps the
        // conversion defined for the one far-right bin an extreme range can give.
        // For columns at or right of 0, (column + 0.5) / d truncates exactly like
        // the integer division and costs a multiplication.
        const int column = (int) juce::jlimit (-1.0e9f, 1.0e9f, x);
        const int bucket = column >= 0 ? (int) (((double) column + 0.5) * inverseD) : column / d;

        if (points.empty() || bucket != lastBucket)
            points.emplace_back (x, y);
        else if (y < points.back().y)
            points.back() = { x, y };

        lastBucket = bucket;

        if (x > width)
            break;
    }

    if (! points.empty() && points.front().x > 0.0f)
        points.insert (points.begin(), { 0.0f, points.front().y });
}

void SpectrumTracePaths::simplifyPoints()
{
    const int count = (int) points.size();
    keepFlags.assign ((size_t) count, 0);
    if (count == 0)
        return;

    keepFlags.front() = 1;
    keepFlags.back() = 1;
    if (count < 3)
        return;

    stack.clear();
    stack.emplace_back (0, count - 1);
    while (! stack.empty())
    {
        const auto [a, b] = stack.back();
        stack.pop_back();
        if (b <= a + 1)
            continue;

        const auto pa = points[(size_t) a];
        const auto pb = points[(size_t) b];
        const float dx = pb.x - pa.x;
        const float dy = pb.y - pa.y;
        const float lengthSquared = dx * dx + dy * dy;

        int farthest = -1;
        float farthestDistance = -1.0f;
        for (int k = a + 1; k < b; ++k)
        {
            const auto p = points[(size_t) k];
            const float distance = lengthSquared < kDegenerateSegment
                                       ? pa.getDistanceFrom (p)
                                       : std::abs (dx * (pa.y - p.y) - dy * (pa.x - p.x)) / std::sqrt (lengthSquared);
            if (distance > farthestDistance)
            {
                farthestDistance = distance;
                farthest = k;
            }
        }

        if (farthest >= 0 && farthestDistance > kSimplifyTolerance)
        {
            keepFlags[(size_t) farthest] = 1;
            stack.emplace_back (a, farthest);
            stack.emplace_back (farthest, b);
        }
    }
}

void SpectrumTracePaths::buildCurvePath (juce::Path& path, const float* dB, int numValues,
                                         const std::vector<float>& binX, const DisplayRange& range, float width,
                                         float height, bool closeToBottom, float yOffset, bool simplify)
{
    path.clear();
    points.clear();

    int n = std::min ((int) binX.size(), numValues);
    if (dB == nullptr || binX.empty() || n < 3)
        return;

    collectPoints (dB, n, binX, range, width, height, yOffset);
    const int count = (int) points.size();
    if (count == 0)
        return;

    path.preallocateSpace (kCoordsPerPoint * (count + 3));

    const float bottom = height + yOffset;
    const auto first = points.front();
    if (closeToBottom)
    {
        path.startNewSubPath (first.x, bottom);
        path.lineTo (first);
    }
    else
    {
        path.startNewSubPath (first);
    }

    if (simplify)
    {
        simplifyPoints();
        for (int k = 1; k < count; ++k)
            if (keepFlags[(size_t) k] != 0)
                path.lineTo (points[(size_t) k]);
    }
    else
    {
        for (int j = 0; j + 1 < count; ++j)
        {
            const auto p1 = points[(size_t) j];
            const auto p2 = points[(size_t) j + 1];
            if (p2.x - p1.x < kSmoothMinGap)
            {
                path.lineTo (p2);
                continue;
            }

            // The two Catmull-Rom tangent points of the cubic segment, folded into
            // one quadratic control point.
            const auto p0 = points[(size_t) std::max (j - 1, 0)];
            const auto p3 = points[(size_t) std::min (j + 2, count - 1)];
            const auto c1 = p1 + (p2 - p0) / 6.0f;
            const auto c2 = p2 - (p3 - p1) / 6.0f;
            const auto control = (c1 * 3.0f + c2 * 3.0f - p1 - p2) / 4.0f;
            path.quadraticTo (control, p2);
        }
    }

    if (closeToBottom)
    {
        path.lineTo (points.back().x, bottom);
        path.closeSubPath();
    }
}

} // namespace orvanta
