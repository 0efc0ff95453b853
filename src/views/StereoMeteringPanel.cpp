/*
 * Measures and draws how alike the left and right channels are: a goniometer as a polar shape or a
 * fading cloud of points, one overall correlation, and one correlation per frequency band. Each
 * tick with new samples reads the history ring, updates the smoothed values, and repaints just the
 * sections whose visible state moved. Painting reads those values and analyses nothing. The layout
 * set in resized() is shared by the cloud image, the painting and the comparison of visible
 * states, so it has to be in place before any of them gives a useful result.
 */
#include "views/StereoMeteringPanel.h"

#include "ui/ApproximatelyEqual.h"
#include "ui/MonoTypefaces.h"
#include "ui/PixelAlignedCachedImage.h"
#include "ui/ThemePalette.h"

#include <cmath>
#include <cstdlib>
#include <new>

namespace orvanta
{

namespace
{
constexpr double kPi = juce::MathConstants<double>::pi;

// Analysis.
constexpr float kCorrelationKeep = 0.85f; // per tick, not per second
// Compared with the root of the product of both channels' summed squares, so one silent channel is
// enough to fall below it.
constexpr double kSilentEnergy = 1e-10;
constexpr double kSilentBandPower = 1e-9;
constexpr float kPolarSeconds = 0.12f;
// With the limits below, a centre of 20 Hz or less gets 0.3 s, 60 Hz gets 0.1 s, and 120 Hz or
// more gets 0.05 s.
constexpr float kBandTauCycles = 6.0f; // the band's time constant in periods of its centre
constexpr float kMinBandTau = 0.05f;
constexpr float kMaxBandTau = 0.3f;
// The two edges are a factor of two apart, one octave: a 1000 Hz centre covers about 707 to 1414
// Hz.
constexpr float kBandLowEdge = 0.70710677f;
constexpr float kBandHighEdge = 1.4142135f;
constexpr int kPlotStride = 4;

// The cloud: each tick keeps 218/256 of the picture, and a point moves its
// 3 x 3 neighbourhood towards the trace colour by these shares.
constexpr juce::uint8 kFadeAlpha = 38;
// A share of half the image side. A full-scale mono sample lands at 0.88 of the way to the top,
// just inside the guide circle at 0.9.
constexpr float kPlotScale = 0.88f;
constexpr float kSplat[3][3] = { { 0.15f, 0.45f, 0.15f }, { 0.45f, 1.0f, 0.45f }, { 0.15f, 0.45f, 0.15f } };

// Layout.
constexpr int kBelowGoniometer = 158;
constexpr int kMinGoniometer = 60;
constexpr int kCorrelationHeight = 62;
constexpr int kTitleHeight = 20;
constexpr int kBarInset = 4;
constexpr float kGuideRadius = 0.9f;
constexpr float kShownSteps = 8.0f; // positions are compared in eighths of a pixel

const char* const kOctaveLabels[] = { "31", "63", "125", "250", "500", "1k", "2k", "4k", "8k", "16k" };

float finiteOrZero (float v) noexcept { return std::isfinite (v) ? v : 0.0f; }

/** Index of the oldest of the newest n samples of a ring of size ringSize. */
int firstOfNewest (int writePos, int n, int ringSize) noexcept
{
    // The remainder of a negative number is negative in C++, hence the second step: writePos 100,
    // n 300 and ringSize 1000 give -200, then 800. The ring size must not be zero, which callers
    // rule out beforehand.
    return ((writePos - n) % ringSize + ringSize) % ringSize;
}

juce::Font panelFont() { return monoFont (14.0f * ThemePalette::textScale); }

int shownPosition (float pixels) noexcept { return juce::roundToInt (pixels * kShownSteps); }
} // namespace

// aligned_alloc wants a size that is a multiple of the alignment, so the byte count is rounded up
// to the next 32: 10 floats take 40 bytes and get 64. The memory must go back through std::free,
// not delete.
StereoMeteringPanel::AlignedFloats::AlignedFloats (size_t count)
    : data (static_cast<float*> (std::aligned_alloc (32, ((count * sizeof (float) + 31) / 32) * 32))),
      owner (data, std::free)
{
    if (data == nullptr)
        throw std::bad_alloc();
    std::fill (data, data + count, 0.0f);
}

//==============================================================================
StereoMeteringPanel::StereoMeteringPanel() : AudioVisualizerBase (kFifoCapacity, kHistorySize)
{
    // Room for one point per kPlotStride samples and nine pixels per point. The vectors keep their
    // capacity when cleared, so the ticks can refill them without allocating.
    plotPoints.reserve ((size_t) (kRecentSamples / kPlotStride));
    restingPoints.reserve ((size_t) (kRecentSamples / kPlotStride));
    touchedPixels.reserve ((size_t) (kRecentSamples / kPlotStride * 9));
    juce::dsp::WindowingFunction<float>::fillWindowingTables (window.data, (size_t) kFftSize,
                                                              juce::dsp::WindowingFunction<float>::hann, true);
    // The sum of the squared window values. updateOctaveCorrelations() divides by it, so that the
    // silence threshold does not depend on the window's shape or scale.
    for (int i = 0; i < kFftSize; ++i)
        windowEnergy += (double) window.data[i] * (double) window.data[i];
}

StereoMeteringPanel::~StereoMeteringPanel()
{
    // Stopped before the members are destroyed, so that no tick can run on a panel that is half
    // gone.
    stopTimer();
    hint.reset();
}

void StereoMeteringPanel::setGoniometerMode (GoniometerMode newMode)
{
    if (newMode == mode)
        return;
    mode = newMode;
    // Both pictures start empty, so that switching back later does not bring up an old shape or
    // cloud. `shown` is taken after the clearing, because the next tick compares against it.
    polarTable.fill (0.0f);
    clearImage();
    shown = shownState();
    repaint();
}

void StereoMeteringPanel::clearImage()
{
    if (! image.isValid())
        return;
    const auto bg = ThemePalette::background;
    image.clear (image.getBounds(), bg);
    imageBackground = bg.getARGB();
    // The pixels have just been replaced, so the remembered points no longer prove that another
    // update would change nothing.
    cloudAtRest = false;
}

//==============================================================================
void StereoMeteringPanel::processNewSamples (int numNew)
{
    // Hidden behind the loudness panel or with the side column closed, the
    // panel does no analysis; its history keeps filling, so it shows the
    // present signal again as soon as it is shown.
    if (numNew == 0 || ! isVisible())
        return;

    // The duration of the new samples, 480 at 48 kHz being 10 ms. The lower limit of 1 keeps an
    // unset rate of zero from dividing.
    const float dt = (float) numNew / (float) std::max (sampleRate, 1.0);
    bool imageChanged = false;
    if (mode == GoniometerMode::Polar)
        updatePolarHistogram (dt);
    else
        imageChanged = updatePersistenceImage();

    // From 0 towards a steady 1, this reads 0.15 after one tick and 0.2775 after two. The finite
    // check below matters because a NaN would feed itself through this line on each later tick.
    correlation = correlation * kCorrelationKeep + computeCorrelation() * (1.0f - kCorrelationKeep);
    if (! std::isfinite (correlation))
        correlation = 0.0f;

    updateOctaveCorrelations (dt);

    // Compared in the form it is drawn, so movement too small to see costs no repaint. The cloud
    // has no entry here and reports its own changes through imageChanged.
    const auto now = shownState();
    if (imageChanged || now.polar != shown.polar || now.polarDrawn != shown.polarDrawn)
        repaint (square);
    if (now.correlation != shown.correlation)
        repaint (correlationArea);
    if (now.bands != shown.bands)
        repaint (octaveArea);
    shown = now;
}

StereoMeteringPanel::ShownState StereoMeteringPanel::shownState() const
{
    ShownState s;
    const float radius = kGuideRadius * (float) square.getWidth() * 0.5f;
    for (int i = 0; i < kNumPolarBins; ++i)
    {
        s.polar[(size_t) i] = shownPosition (polarTable[(size_t) i] * radius);
        // Painting draws the polar shape as soon as one bin is above zero, even if all positions
        // round to 0. This flag catches the shape appearing or vanishing in that case.
        s.polarDrawn = s.polarDrawn || polarTable[(size_t) i] > 0.0f;
    }

    const auto bar = correlationBar();
    const bool barShown = std::abs (correlation) > 0.01f;
    // Three things decide the look of this section: the bar's end, the value as printed with two
    // decimals, and the sign that picks the colour. -1 stands for no bar and cannot clash with a
    // real end, which is 0 or more. A correlation of 0.5 on a bar 100 pixels wide gives 75 pixels,
    // stored as 600. The 0.01 threshold must match paintCorrelationSection().
    s.correlation = { barShown ? shownPosition ((correlation + 1.0f) * 0.5f * bar.getWidth()) : -1,
                      juce::roundToInt (correlation * 100.0f), correlation < 0.0f ? 1 : 0 };

    const float b = octaveBarHeight();
    for (int i = 0; i < kNumBands; ++i)
    {
        const float v = juce::jlimit (-1.0f, 1.0f, bands[(size_t) i]);
        const float len = std::abs (v) * b / 2.0f;
        // The same half-pixel threshold as in paintOctaveSection(). If the two differed, a bar
        // could appear or vanish there without a repaint being asked for here.
        s.bands[(size_t) i] = len > 0.5f ? shownPosition (v * b / 2.0f) : 0;
    }
    return s;
}

void StereoMeteringPanel::updatePolarHistogram (float dt)
{
    const int ringSize = fifo.getHistorySize();
    if (ringSize <= 0)
        return;
    // Only the newest stretch of the ring is used, so that the shape follows the present signal;
    // the smoothing at the end supplies the persistence.
    const int n = std::min (ringSize, kRecentSamples);
    const float* left = fifo.getHistoryLeft();
    const float* right = fifo.getHistoryRight();

    std::array<float, kNumPolarBins> histogram {};
    float peak = 0.0f;
    int index = firstOfNewest (fifo.getHistoryWritePos(), n, ringSize);
    for (int k = 0; k < n; ++k, index = (index + 1) % ringSize)
    {
        const float l = finiteOrZero (left[index]);
        const float r = finiteOrZero (right[index]);
        // Half the sum and half the difference: equal channels give pure m, opposite ones pure s.
        // Their squares add up to half of l * l + r * r, which is the weight the sample gives to
        // its direction.
        float m = (l + r) * 0.5f;
        float s = (l - r) * 0.5f;
        const float e = m * m + s * s;
        if (e <= 0.0f)
            continue;
        if (m < 0.0f)
        {
            // Mirrored through the origin: only the direction above the axis counts.
            m = -m;
            s = -s;
        }
        // With m at 0 or above, theta runs from -pi/2 to pi/2 and is spread over all bins. Mono
        // gives 0 and the middle bin. Left alone gives pi/4, three quarters of the way along;
        // right alone gives one quarter.
        const double theta = std::atan2 ((double) s, (double) m);
        const int bin = juce::jlimit (0, kNumPolarBins - 1,
                                      juce::roundToInt ((theta + kPi / 2.0) / kPi * (kNumPolarBins - 1)));
        histogram[(size_t) bin] += e;
        peak = std::max (peak, histogram[(size_t) bin]);
    }

    // Scaled to the strongest bin, so the shape shows direction and not loudness. The root turns
    // energy into amplitude: a bin with a quarter of the peak energy reaches half the radius. In
    // silence the histogram stays zero and the table decays towards it.
    if (peak > 0.0f)
        for (auto& h : histogram)
            h = std::sqrt (h / peak);

    // The smoothing follows elapsed time and not the number of ticks: a dt of 0.012 s moves each
    // bin about 9.5 % of the way to its target, and 0.12 s about 63 %.
    const float a = std::exp (-std::max (dt, 0.0f) / kPolarSeconds);
    bool finite = true;
    for (int i = 0; i < kNumPolarBins; ++i)
    {
        auto& t = polarTable[(size_t) i];
        t += (histogram[(size_t) i] - t) * (1.0f - a);
        finite = finite && std::isfinite (t);
    }
    // Energies beyond float range make inf / inf: start the shape again.
    if (! finite)
        polarTable.fill (0.0f);
}

bool StereoMeteringPanel::updatePersistenceImage()
{
    // The steps below depend on their order: collect the points and the old values of the pixels
    // around them, leave early if nothing can change, fade everything, draw the points, then
    // compare. touchedMask must be all zero again on every way out, since the next tick relies on
    // it. The result tells whether any pixel differs from before.
    if (! image.isValid())
        return false;

    bool changed = false;
    const auto bg = ThemePalette::background;
    // The old cloud has faded towards the former background and would leave its tint behind, so a
    // change of theme starts from a plain picture.
    if (bg.getARGB() != imageBackground)
    {
        image.clear (image.getBounds(), bg);
        imageBackground = bg.getARGB();
        changed = true;
    }

    const int w = image.getWidth();
    const int h = image.getHeight();
    const float cx = (float) w * 0.5f;
    const float cy = (float) h * 0.5f;
    const float scale = cx * kPlotScale;

    juce::Image::BitmapData pixels (image, juce::Image::BitmapData::readWrite);
    // The cast holds because rebuildPersistenceImage() creates the image in ARGB format.
    const auto pixelAt = [&pixels] (int x, int y)
    { return reinterpret_cast<juce::PixelARGB*> (pixels.getPixelPointer (x, y)); };

    // Where this tick's points land. Their neighbourhoods are faded and then
    // recoloured, so whether they changed is judged against their value
    // before the fade: on silence the centre dot fades and is restored
    // every tick, and that is no change.
    plotPoints.clear();
    touchedPixels.clear();
    const int ringSize = fifo.getHistorySize();
    const int n = std::min (ringSize, kRecentSamples);
    if (n > 0)
    {
        const float* left = fifo.getHistoryLeft();
        const float* right = fifo.getHistoryRight();
        const int first = firstOfNewest (fifo.getHistoryWritePos(), n, ringSize);
        for (int k = 0; k < n; k += kPlotStride)
        {
            const int index = (first + k) % ringSize;
            const float l = finiteOrZero (left[index]);
            const float r = finiteOrZero (right[index]);
            // Left minus right goes across and the sum goes up. In an image 200 pixels wide the
            // scale is 88: l = r = 1 lands at (100, 12), and l = 1 with r = -1 at (188, 100).
            const float xf = (l - r) * 0.5f * scale + cx;
            const float yf = cy - (l + r) * 0.5f * scale;
            // Tested before rounding: a loud sample lands far outside, beyond
            // what an int holds.
            if (! (xf > -2.0f && xf < (float) w + 1.0f && yf > -2.0f && yf < (float) h + 1.0f))
                continue;
            // A centre slightly outside the image is kept, because its neighbourhood can still
            // reach in: one at x = -1 colours column 0.
            const juce::Point<int> point (juce::roundToInt (xf), juce::roundToInt (yf));
            plotPoints.push_back (point);
            for (int dy = -1; dy <= 1; ++dy)
            {
                for (int dx = -1; dx <= 1; ++dx)
                {
                    const int x = point.x + dx, y = point.y + dy;
                    // Neighbourhoods overlap, and the mask lets each pixel be recorded once. The
                    // bounds are tested first, as the mask has no entry for a pixel outside the
                    // image.
                    if (x < 0 || y < 0 || x >= w || y >= h || touchedMask[(size_t) (y * w + x)] != 0)
                        continue;
                    touchedMask[(size_t) (y * w + x)] = 1;
                    touchedPixels.push_back ({ y * w + x, pixelAt (x, y)->getNativeARGB() });
                }
            }
        }
    }

    // The update is a function of the image, the points and the two colours
    // alone: once a tick changed nothing, the same points in the same colours
    // change nothing again, and a steady picture (a silence's centre dot)
    // costs no pass over the image.
    const auto trace = ThemePalette::primary;
    if (! changed && cloudAtRest && trace.getARGB() == restingTrace && plotPoints == restingPoints)
    {
        // Resets just the recorded pixels, which is cheaper than clearing the whole mask.
        for (const auto& touched : touchedPixels)
            touchedMask[(size_t) touched.index] = 0;
        return false;
    }

    // JUCE's premultiplied source-over of the background at alpha 38.
    const auto fade = bg.withAlpha (kFadeAlpha).getPixelARGB();
    for (int y = 0; y < h; ++y)
    {
        const auto* mask = touchedMask.data() + (size_t) (y * w);
        for (int x = 0; x < w; ++x)
        {
            auto* p = pixelAt (x, y);
            const auto before = p->getNativeARGB();
            p->blend (fade);
            // Pixels under a point are left out here, since they are about to be recoloured; the
            // loop at the end judges them by their recorded value. The others already have their
            // final value for this tick.
            changed = changed || (mask[x] == 0 && p->getNativeARGB() != before);
        }
    }

    for (const auto point : plotPoints)
    {
        for (int dy = -1; dy <= 1; ++dy)
        {
            for (int dx = -1; dx <= 1; ++dx)
            {
                const int x = point.x + dx, y = point.y + dy;
                if (x < 0 || y < 0 || x >= w || y >= h)
                    continue;
                // Colour builds up where points meet. A single point gives its centre the full
                // trace colour and its direct neighbours 45 % of it; a second point on the same
                // spot brings those neighbours to about 70 %, as 1 - 0.55 * 0.55.
                pixels.setPixelColour (x, y, pixels.getPixelColour (x, y).interpolatedWith (trace, kSplat[dy + 1][dx + 1]));
            }
        }
    }

    for (const auto& touched : touchedPixels)
    {
        touchedMask[(size_t) touched.index] = 0;
        changed = changed || pixelAt (touched.index % w, touched.index / w)->getNativeARGB() != touched.before;
    }
    // These three go together: the points and the trace colour say under which conditions the rest
    // holds. The background needs no entry, because a new one sets `changed` before the rest is
    // looked at.
    cloudAtRest = ! changed;
    restingTrace = trace.getARGB();
    restingPoints = plotPoints;
    return changed;
}

float StereoMeteringPanel::computeCorrelation() const
{
    const int n = fifo.getHistorySize();
    const float* left = fifo.getHistoryLeft();
    const float* right = fifo.getHistoryRight();
    double sLR = 0.0, sLL = 0.0, sRR = 0.0;
    // The sums do not depend on order, so the ring is read from index 0 and not from its oldest
    // sample.
    for (int i = 0; i < n; ++i)
    {
        const double l = finiteOrZero (left[i]);
        const double r = finiteOrZero (right[i]);
        sLR += l * r;
        sLL += l * l;
        sRR += r * r;
    }
    const double d = std::sqrt (sLL * sRR);
    // Written as a negated comparison so that a NaN ends here too. Without enough signal in both
    // channels the ratio has no meaning and 0 is returned. Otherwise equal channels give 1, and a
    // channel with its inverse gives -1.
    if (! (d >= kSilentEnergy) || ! std::isfinite (d))
        return 0.0f;
    return (float) juce::jlimit (-1.0, 1.0, sLR / d);
}

void StereoMeteringPanel::updateOctaveCorrelations (float dt)
{
    const int ringSize = fifo.getHistorySize();
    // The transform needs a full window; with a shorter history the bands keep their last values.
    if (ringSize < kFftSize)
        return;
    const float* left = fifo.getHistoryLeft();
    const float* right = fifo.getHistoryRight();
    const int start = firstOfNewest (fifo.getHistoryWritePos(), kFftSize, ringSize);

    float* l = leftSpectrum.data;
    float* r = rightSpectrum.data;
    bool anySignal = false;
    for (int i = 0, j = start; i < kFftSize; ++i, j = (j + 1 == ringSize ? 0 : j + 1))
    {
        l[i] = window.data[i] * finiteOrZero (left[j]);
        r[i] = window.data[i] * finiteOrZero (right[j]);
        anySignal = anySignal || l[i] != 0.0f || r[i] != 0.0f;
    }
    // The transform works in place on twice its length, so the upper half still holds bins of an
    // earlier tick. It has to be cleared even when the transform is skipped, because the band loop
    // then reads these buffers as the spectrum.
    std::fill (l + kFftSize, l + 2 * kFftSize, 0.0f);
    std::fill (r + kFftSize, r + 2 * kFftSize, 0.0f);

    // A host or device delivers blocks of zeros all through a silence: the
    // transforms of an all-zero window are zero, so every band reads 0 without
    // them, and the panel idles at a fraction of a tick's cost.
    if (anySignal)
    {
        fft.performRealOnlyForwardTransform (l, true);
        fft.performRealOnlyForwardTransform (r, true);
    }

    const float binHz = (float) sampleRate / (float) kFftSize;
    // Turns the summed bin power of a band into roughly the mean square of the signal in it; the 2
    // makes up for the negative frequencies, which are not summed. A full-scale sine inside a band
    // reads about 0.5.
    const double norm = 2.0 / (windowEnergy * kFftSize);
    const int lastBin = kFftSize / 2;

    for (int b = 0; b < kNumBands; ++b)
    {
        const float fc = kBandCentres[(size_t) b];
        // Bin 0 is left out, so a constant offset does not count as correlation. With a 4096-point
        // transform at 48 kHz, a 1000 Hz centre would take bins 60 to 121. For a band wholly above
        // half the sample rate, hi falls below lo, the loop does not run, and the band tends to 0.
        const int lo = std::max (juce::roundToInt (fc * kBandLowEdge / binHz), 1);
        const int hi = std::min (juce::roundToInt (fc * kBandHighEdge / binHz), lastBin);

        double x = 0.0, pl = 0.0, pr = 0.0;
        for (int k = lo; k <= hi; ++k)
        {
            const double reL = l[2 * k], imL = l[2 * k + 1];
            const double reR = r[2 * k], imR = r[2 * k + 1];
            // The real part of the left bin times the conjugate of the right. It is positive for
            // equal phase, zero at a quarter period apart and negative for opposite phase.
            x += reL * reR + imL * imR;
            pl += reL * reL + imL * imL;
            pr += reR * reR + imR * imR;
        }

        float c = 0.0f;
        // Both channels must carry signal in the band, or noise near zero would be blown up to a
        // full reading. The ratio itself needs no norm, as it would cancel out.
        if (pl * norm > kSilentBandPower && pr * norm > kSilentBandPower)
            c = (float) juce::jlimit (-1.0, 1.0, x / std::sqrt (pl * pr));
        if (! std::isfinite (c))
            c = 0.0f;

        const float tau = juce::jlimit (kMinBandTau, kMaxBandTau, kBandTauCycles / fc);
        auto& band = bands[(size_t) b];
        band += (c - band) * (1.0f - std::exp (-std::max (dt, 0.0f) / tau));
        if (! std::isfinite (band))
            band = 0.0f;
    }
}

//==============================================================================
void StereoMeteringPanel::rebuildPersistenceImage()
{
    const int side = square.getWidth();
    if (side <= 0)
        return;
    float scale = physicalPixelScale (*this);
    // A scale of 0, infinity or NaN would give an unusable image size, so 1 takes its place.
    if (! (std::isfinite (scale) && scale > 0.0f))
        scale = 1.0f;
    if (image.isValid() && side == imageSide && approximatelyEqual (scale, imagePixelScale))
        return;

    imagePixelScale = scale;
    imageSide = side;
    // One image pixel per physical pixel: a side of 200 at a scale of 1.5 makes 300.
    const int d = std::max (1, juce::roundToInt ((float) side * scale));
    juce::Image fresh (juce::Image::ARGB, d, d, true, juce::NativeImageType());
    const auto bg = ThemePalette::background;
    {
        juce::Graphics g (fresh);
        g.fillAll (bg);
        // The cloud survives a resize, stretched to the new side.
        if (image.isValid())
            g.drawImage (image, fresh.getBounds().toFloat(), juce::RectanglePlacement::stretchToFit);
    }
    imageBackground = bg.getARGB();
    image = fresh;
    // The mask is indexed as y * width + x of the image, so its size must change together with it.
    // The new pixels also end any rest.
    touchedMask.assign ((size_t) (d * d), 0);
    cloudAtRest = false;
}

void StereoMeteringPanel::resized()
{
    const int w = getWidth();
    const int h = getHeight();
    // What remains above the two lower sections, at most as high as the panel is wide and at least
    // 60. In a panel of 300 x 600 this gives 300, which leaves the correlation at 300 to 362 and
    // the octaves below it. At a height of 200 only 42 would remain, so 60 is used and the octaves
    // shrink instead.
    const int g = h - kBelowGoniometer < kMinGoniometer ? kMinGoniometer : std::min (w, h - kBelowGoniometer);

    goniometerArea = { 0, 0, w, std::min (h, g) };
    correlationArea = { 0, g, w, juce::jlimit (0, kCorrelationHeight, h - g) };
    octaveArea = { 0, g + kCorrelationHeight, w, std::max (0, h - g - kCorrelationHeight) };

    const int side = std::max (1, std::min (w, g - kTitleHeight));
    square = { (w - side) / 2,
               kTitleHeight + (std::max (0, goniometerArea.getHeight() - kTitleHeight) - side) / 2, side, side };

    // Needs the new square. `shown` follows because its positions are in pixels of the layout;
    // compared with those of the old one, the next tick would see movement that is only the
    // resize.
    rebuildPersistenceImage();
    shown = shownState();
}

void StereoMeteringPanel::mouseEnter (const juce::MouseEvent&)
{
    if (hintManager != nullptr)
        hint = hintManager->addHint ("DRAG", "Divider resize  |  Gonio  |  Correlation / Octave",
                                     HintManager::kHoverPriority);
}

void StereoMeteringPanel::mouseExit (const juce::MouseEvent&) { hint = HintManager::Handle(); }

//==============================================================================
void StereoMeteringPanel::paintContent (juce::Graphics& g)
{
    g.fillAll (ThemePalette::background);

    // The scale can change without a resize, for example when the window moves to another display,
    // so it is checked again before drawing.
    if (image.isValid() && std::abs (physicalPixelScale (*this) - imagePixelScale) > 0.01f)
        rebuildPersistenceImage();

    paintGoniometerSection (g);
    g.setColour (ThemePalette::border);
    g.fillRect (0, goniometerArea.getBottom(), getWidth(), 1);
    paintCorrelationSection (g);
    g.setColour (ThemePalette::border);
    g.fillRect (0, correlationArea.getBottom(), getWidth(), 1);
    paintOctaveSection (g);
}

void StereoMeteringPanel::paintGoniometerSection (juce::Graphics& g)
{
    const auto area = goniometerArea;
    const int cx = square.getX() + square.getWidth() / 2;
    const int cy = square.getY() + square.getHeight() / 2;
    const float half = (float) square.getWidth() * 0.5f;
    const float radius = kGuideRadius * half;
    const bool polar = mode == GoniometerMode::Polar;

    g.setFont (panelFont());
    g.setColour (ThemePalette::textDim);
    g.drawText ("Goniometer", juce::Rectangle<int> (area.getX(), area.getY(), area.getWidth(), kTitleHeight),
                juce::Justification::centred, true);

    g.setColour (ThemePalette::background);
    g.fillRect (square);

    if (polar)
    {
        float peak = 0.0f;
        for (const float t : polarTable)
            peak = std::max (peak, t);
        if (peak > 0.0f && radius > 0.0f)
        {
            juce::Path shape;
            shape.startNewSubPath ((float) cx, (float) cy);
            for (int i = 0; i < kNumPolarBins; ++i)
            {
                // The inverse of the bin choice in updatePolarHistogram(): bin 0 points left, the
                // middle one straight up and the last one right. Both must use the same spread, or
                // the directions would be drawn wrongly.
                const double phi = (double) i / (kNumPolarBins - 1) * kPi - kPi / 2.0;
                const float rho = radius * polarTable[(size_t) i];
                shape.lineTo ((float) cx + (float) std::sin (phi) * rho, (float) cy - (float) std::cos (phi) * rho);
            }
            shape.closeSubPath();
            g.setColour (ThemePalette::primary.withAlpha (0.35f));
            g.fillPath (shape);
            g.setColour (ThemePalette::primary);
            g.strokePath (shape, juce::PathStrokeType (1.0f));
        }
    }
    else if (image.isValid())
    {
        g.drawImage (image, square.toFloat(), juce::RectanglePlacement::stretchToFit);
    }

    const auto sq = square.toFloat();
    const auto grid = ThemePalette::grid.withAlpha (0.6f);
    if (polar)
    {
        g.setColour (ThemePalette::grid);
        g.drawLine ((float) cx, sq.getY(), (float) cx, (float) cy, 1.0f);
        g.setColour (grid);
        g.drawLine (sq.getX(), (float) cy, sq.getRight(), (float) cy, 0.5f);
        // The offset, across and up, of the point on the guide circle at 45 degrees: about 63.6
        // for a radius of 90. These two lines mark where a signal in one channel alone lies.
        const float d = radius * 1.4142135f * 0.5f;
        g.drawLine ((float) cx, (float) cy, (float) cx - d, (float) cy - d, 0.5f);
        g.drawLine ((float) cx, (float) cy, (float) cx + d, (float) cy - d, 0.5f);
    }
    else
    {
        g.setColour (grid);
        g.drawLine ((float) cx, sq.getY(), (float) cx, sq.getBottom(), 0.5f);
        g.drawLine (sq.getX(), (float) cy, sq.getRight(), (float) cy, 0.5f);
    }
    g.setColour (grid);
    g.drawEllipse ((float) cx - radius, (float) cy - radius, radius * 2.0f, radius * 2.0f, 0.5f);

    g.setColour (ThemePalette::textDim);
    const auto centred = juce::Justification::centred;
    g.drawText ("M", juce::Rectangle<int> (square.getX(), square.getY() - 6, square.getWidth(), 18), centred, true);
    // R is on the left and L on the right because both pictures put left minus right on the
    // horizontal axis.
    g.drawText ("R", juce::Rectangle<int> (square.getX() - 6, cy - 9, 18, 18), centred, true);
    g.drawText ("L", juce::Rectangle<int> (square.getRight() - 12, cy - 9, 18, 18), centred, true);
    g.drawText (polar ? "Polar" : "S",
                juce::Rectangle<int> (square.getX(), square.getBottom() - 18, square.getWidth(), 18), centred, true);
}

// Shared by shownState() and the painting, so that the compared bar end is the drawn one. At the
// full section height of 62, the title and the scale labels take 20 each and the inset 4, leaving
// a bar 18 high. In a smaller section the parts shrink down to zero and do not go negative.
juce::Rectangle<float> StereoMeteringPanel::correlationBar() const
{
    const auto a = correlationArea;
    const int t = std::min (a.getHeight(), kTitleHeight);
    const int rest = a.getHeight() - t;
    const int labelHeight = std::min (rest, kTitleHeight);
    return juce::Rectangle<int> (a.getX() + kBarInset, a.getY() + t + 2, std::max (0, a.getWidth() - 2 * kBarInset),
                                 std::max (0, rest - labelHeight - kBarInset))
        .toFloat();
}

void StereoMeteringPanel::paintCorrelationSection (juce::Graphics& g)
{
    const auto a = correlationArea;
    const int t = std::min (a.getHeight(), kTitleHeight);
    const int rest = a.getHeight() - t;
    const int labelHeight = std::min (rest, kTitleHeight);
    const int labelY = a.getY() + t + rest - labelHeight;
    const auto bar = correlationBar();

    g.setFont (panelFont());
    g.setColour (ThemePalette::textDim);
    g.drawText ("Correlation", juce::Rectangle<int> (a.getX(), a.getY(), a.getWidth(), t),
                juce::Justification::centred, true);

    g.setColour (ThemePalette::background);
    g.fillRect (bar);

    const float mid = bar.getX() + bar.getWidth() / 2.0f;
    const auto c = correlation >= 0.0f ? ThemePalette::primary : juce::Colour (kNegativeRed);
    if (std::abs (correlation) > 0.01f)
    {
        // -1 maps to the left edge, 0 to the middle and 0.5 to three quarters of the width. The
        // fill runs from the middle to this point, whichever side it is on.
        const float v = bar.getX() + (correlation + 1.0f) / 2.0f * bar.getWidth();
        g.setGradientFill (juce::ColourGradient (c.withAlpha (0.0f), mid, 0.0f, c.withAlpha (0.3f), v, 0.0f, false));
        g.fillRect (juce::Rectangle<float> (std::min (mid, v), bar.getY(), std::abs (v - mid), bar.getHeight()));
        g.setColour (c);
        g.fillRect (juce::Rectangle<float> (v - 0.5f, bar.getY(), 1.0f, bar.getHeight()));
    }

    // The value, laid out as Graphics::drawText lays it out, so that the tick
    // can keep clear of what is drawn.
    const auto font = panelFont();
    juce::GlyphArrangement value;
    value.addCurtailedLineOfText (font, juce::String (correlation, 2), 0.0f, 0.0f, bar.getWidth(), true);
    value.justifyGlyphs (0, value.getNumGlyphs(), bar.getX(), bar.getY(), bar.getWidth(), bar.getHeight(),
                         juce::Justification::centred);

    if (bar.getHeight() > 0.0f)
    {
        // The value is centred on the tick: the tick stops a pixel short of its
        // text above and below, so "0.99" does not read as "0.|99".
        juce::Path ink;
        value.createPath (ink);
        juce::RectangleList<float> tick (
            juce::Rectangle<float> ((float) juce::roundToInt (mid), bar.getY(), 1.0f, bar.getHeight()));
        tick.subtract (ink.getBounds().expanded (0.0f, 1.0f));
        g.setColour (ThemePalette::textDim);
        g.fillRectList (tick);
    }

    // Rounded up with a pixel to spare, so that the labels are not cut short in boxes made to
    // their own width.
    const int lw = (int) std::ceil (std::max (font.getStringWidthFloat ("+1"), font.getStringWidthFloat ("-1"))) + 1;
    g.setColour (ThemePalette::textDim);
    g.drawText ("-1", juce::Rectangle<int> (a.getX(), labelY, lw, labelHeight), juce::Justification::centredLeft,
                true);
    g.drawText ("0", juce::Rectangle<int> (a.getX(), labelY, a.getWidth(), labelHeight), juce::Justification::centred,
                true);
    const int rightX = a.getX() + (a.getWidth() - lw);
    g.drawText ("+1", juce::Rectangle<int> (rightX, labelY, a.getRight() - rightX, labelHeight),
                juce::Justification::centredRight, true);

    g.setColour (ThemePalette::text);
    value.draw (g);
}

// Must give the same height as `b` in paintOctaveSection(), since shownState() works out the bar
// lengths from it. A section 238 high leaves 194 for the bars.
float StereoMeteringPanel::octaveBarHeight() const
{
    const int h = octaveArea.getHeight();
    const int t = std::min (h, kTitleHeight);
    const int rest = h - t;
    return (float) std::max (0, rest - std::min (rest, kTitleHeight) - kBarInset);
}

void StereoMeteringPanel::paintOctaveSection (juce::Graphics& g)
{
    const auto a = octaveArea;
    const int t = std::min (a.getHeight(), kTitleHeight);
    const int rest = a.getHeight() - t;
    const int labelHeight = std::min (rest, kTitleHeight);
    const int labelY = a.getY() + t + rest - labelHeight;
    const int b = std::max (0, rest - labelHeight - kBarInset);
    const float barsTop = (float) (a.getY() + t + 2);
    const float slot = (float) std::max (0, a.getWidth() - 2 * kBarInset) / (float) kNumBands;
    const float x0 = (float) (a.getX() + kBarInset);

    g.setFont (panelFont());
    g.setColour (ThemePalette::textDim);
    g.drawText ("Correlation / Oct", juce::Rectangle<int> (a.getX(), a.getY() + 2, a.getWidth(), std::max (0, t - 2)),
                juce::Justification::centred, true);

    for (int i = 0; i < kNumBands; ++i)
    {
        const float s = x0 + (float) i * slot;
        const float value = bands[(size_t) i];
        const auto c = value >= 0.0f ? ThemePalette::primary : juce::Colour (kNegativeRed);
        g.setColour (ThemePalette::background);
        g.fillRect (juce::Rectangle<float> (s + 1.0f, barsTop, slot - 2.0f, (float) b));

        const float v = juce::jlimit (-1.0f, 1.0f, value);
        // Half the height stands for a full correlation: with b at 194, a value of 0.5 gives 48.5
        // pixels, drawn upwards from the centre, and -0.5 the same downwards.
        const float len = std::abs (v) * (float) b / 2.0f;
        if (len > 0.5f)
        {
            const float centre = barsTop + (float) b / 2.0f;
            const float end = v >= 0.0f ? centre - len : centre + len;
            g.setGradientFill (
                juce::ColourGradient (c.withAlpha (0.3f), 0.0f, end, c.withAlpha (0.0f), 0.0f, centre, false));
            g.fillRect (juce::Rectangle<float> (s + 1.0f, std::min (centre, end), slot - 2.0f, len));
            g.setColour (c);
            // The bright edge lies within the bar at either sign, so it is moved up by its own
            // pixel when the bar points down.
            g.fillRect (juce::Rectangle<float> (s + 1.0f, v >= 0.0f ? end : end - 1.0f, slot - 2.0f, 1.0f));
        }

        // Every second band is labelled, in a box two slots wide, which gives the text more room
        // than one narrow slot.
        if (i % 2 == 0)
        {
            g.setColour (ThemePalette::textDim);
            g.drawText (kOctaveLabels[i], juce::Rectangle<float> (s, (float) labelY, 2.0f * slot, 20.0f),
                        juce::Justification::centred, true);
        }
    }

    // In a panel too narrow for the insets this equals x0, and no centre line is drawn. The line
    // comes after the bars so that it stays visible over them.
    const float right = a.getWidth() > 2 * kBarInset ? (float) (a.getRight() - kBarInset) : x0;
    if (right > x0)
    {
        g.setColour (ThemePalette::textDim);
        g.fillRect (juce::Rectangle<float> (x0, (float) (a.getY() + t + 2 + b / 2), right - x0, 1.0f));
    }
}

} // namespace orvanta
