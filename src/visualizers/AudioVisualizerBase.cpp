/*
 * Runs a view from one message-thread tick and can recolour its picture. Audio and the sample rate
 * cross over from other threads through the FIFO and one atomic; a tick takes the rate, drains the
 * FIFO, lets the view process, moves the effect level and then decides on a repaint. At effect
 * level zero the view paints straight into the given context, otherwise into a cached image whose
 * pixels are rewritten before it is drawn. The flicker advances with each such pass, so its pace
 * follows paints, not ticks.
 */
#include "visualizers/AudioVisualizerBase.h"

#include <cmath>

namespace orvanta
{

namespace
{
// The phosphor look: a contrast boost about mid grey, a vignette, scan lines
// and a slow flicker, tinted green.
constexpr float kContrast = 1.45f;
constexpr float kContrastCeiling = 1.3f;
constexpr float kVignette = 0.55f;
constexpr float kOddRowGain = 0.9f;
constexpr float kFlickerNoise = 0.08f;
constexpr float kFlickerWave = 0.13f;
constexpr float kFlickerRate = 0.55f;
constexpr float kRedShare = 0.3f;
constexpr float kBlueShare = 0.45f;
} // namespace

AudioVisualizerBase::AudioVisualizerBase (int fifoCapacity, int historySize)
    : fifo (fifoCapacity, historySize)
{
    startTimer (kTimerIntervalMs);
}

AudioVisualizerBase::~AudioVisualizerBase()
{
    stopTimer();
}

void AudioVisualizerBase::pushSamples (const juce::AudioBuffer<float>& buffer)
{
    fifo.push (buffer);
}

void AudioVisualizerBase::setSampleRate (double rate)
{
    // Zero means that nothing is waiting. Only the latest rate is kept: two calls between ticks
    // leave the second one.
    pendingSampleRate.store (rate);
}

void AudioVisualizerBase::setHistorySize (int n)
{
    fifo.setHistorySize (n);
}

void AudioVisualizerBase::setVisualEffectEnabled (bool on)
{
    repaintRequested = true;
    if (on)
    {
        effectTarget = 1.0f;
        effectFrame = 0;
    }
    else
    {
        effectTarget = 0.0f;
    }
}

void AudioVisualizerBase::timerCallback()
{
    // The exchange empties the slot, so one stored rate is applied once. It comes before the drain
    // so that processNewSamples already works with the new rate.
    const double rate = pendingSampleRate.exchange (0.0);
    if (isUsableSampleRate (rate))
    {
        sampleRate = rate;
        sampleRateChanged();
    }

    const int numNew = fifo.readIntoHistory();
    processNewSamples (numNew);

    // The frame the effect was last shown in carries its tint: the tick that
    // ends a fade-out repaints once more without it, or it would stay wherever
    // the view does not repaint by itself.
    const bool effectShown = effectLevel > 0.0f;
    // Limiting each step to the target makes the level land on exactly 0 or 1 despite rounding,
    // which the tests for a zero level in paint and a full one in applyEffect rely on.
    if (effectTarget > effectLevel)
        effectLevel = std::min (effectLevel + kEffectStep, effectTarget);
    else if (effectTarget < effectLevel)
        effectLevel = std::max (effectLevel - kEffectStep, effectTarget);

    // Arriving samples alone repaint nothing: a host delivers blocks every cycle,
    // silence included, and only the view knows whether its picture changed.
    // A rejected rate still repaints once; NaN compares false and does not.
    if (rate > 0.0 || repaintRequested || effectShown || effectTarget > 0.0f)
    {
        repaintRequested = false;
        ++repaintedTicks;
        repaint();
    }
}

void AudioVisualizerBase::paint (juce::Graphics& g)
{
    const int w = getWidth();
    const int h = getHeight();
    if (effectLevel <= 0.0f || w < 1 || h < 1)
    {
        paintContent (g);
        return;
    }

    if (effectImage.isNull() || effectImage.getWidth() != w || effectImage.getHeight() != h)
        effectImage = juce::Image (juce::Image::ARGB, w, h, false);

    // The image still holds the previous frame, and content that leaves pixels uncovered would
    // otherwise show it.
    effectImage.clear (effectImage.getBounds());
    {
        // The inner scope ends this context before applyEffect opens the same image's pixels.
        juce::Graphics imageGraphics (effectImage);
        paintContent (imageGraphics);
    }

    const float level = juce::jlimit (0.0f, 1.0f, effectLevel);
    if (effectImage.isValid() && level > 0.0f)
        applyEffect (effectImage, level);

    g.drawImageAt (effectImage, 0, 0);
}

void AudioVisualizerBase::applyEffect (juce::Image& image, float f)
{
    const int w = image.getWidth();
    const int h = image.getHeight();
    if (w <= 0 || h <= 0)
        return;

    ++effectFrame;
    const float u = random.nextFloat();
    // Both factors are 1 at f = 0. At f = 1 the darkest case is 0.92 * 0.87, about 0.80.
    const float flicker = (1.0f - kFlickerNoise * f * u)
                          * (1.0f - kFlickerWave * f * (0.5f + 0.5f * std::sin (kFlickerRate * (float) effectFrame)));

    const float cx = (float) w * 0.5f;
    const float cy = (float) h * 0.5f;
    // Scales squared distances so that a corner counts as 1: the vignette leaves 1 - 0.55 = 0.45
    // there and 1 at the centre.
    const float norm = 1.0f / (cx * cx + cy * cy);

    if (! contrastTableReady)
    {
        for (int i = 0; i < 256; ++i)
        {
            // Inputs up to 39 become 0, and 255 gives 1.225, limited to 1 and stored as 331.5.
            // Entries may exceed 255 because the vignette and flicker still scale them down; the
            // output is limited per channel.
            const float m = ((float) i / 255.0f - 0.5f) * kContrast + 0.5f;
            contrastTable[(size_t) i] = juce::jlimit (0.0f, 1.0f, m) * kContrastCeiling * 255.0f;
        }
        contrastTableReady = true;
    }

    if ((int) vignetteColumns.size() != w)
    {
        vignetteColumns.resize ((size_t) w);
        for (int x = 0; x < w; ++x)
            vignetteColumns[(size_t) x] = ((float) x - cx) * ((float) x - cx) * kVignette * norm;
    }

    const bool full = f >= 1.0f;
    juce::Image::BitmapData pixels (image, juce::Image::BitmapData::readWrite);
    for (int y = 0; y < h; ++y)
    {
        const float rowTerm = 1.0f - ((float) y - cy) * ((float) y - cy) * kVignette * norm;
        const float rowGain = ((y & 1) != 0 ? kOddRowGain : 1.0f) * flicker;
        for (int x = 0; x < w; ++x)
        {
            // The cast needs four-byte ARGB pixels, the format paint gives effectImage.
            auto* p = reinterpret_cast<juce::PixelARGB*> (pixels.getPixelPointer (x, y));
            const int r = p->getRed(), g = p->getGreen(), b = p->getBlue();
            const int lum = std::min (255, (int) (0.299f * (float) r + 0.587f * (float) g + 0.114f * (float) b));
            const float v = (rowTerm - vignetteColumns[(size_t) x]) * rowGain * contrastTable[(size_t) lum];
            const float effect[3] = { kRedShare * v, v, kBlueShare * v };
            const int old[3] = { r, g, b };
            juce::uint8 out[3];
            for (int c = 0; c < 3; ++c)
            {
                const float value = full ? std::min (effect[c], 255.0f)
                                         : juce::jlimit (0.0f, 255.0f,
                                                         (float) old[c] + (effect[c] - (float) old[c]) * f);
                out[c] = (juce::uint8) std::max (0.0f, value);
            }
            p->setARGB (p->getAlpha(), out[0], out[1], out[2]);
        }
    }
}

} // namespace orvanta
