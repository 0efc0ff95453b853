/*
 * Turns a pointer position in a plot into an audition frequency and Q, with a label and an outline
 * of the filter's response. begin switches the audition on, update follows the pointer only while
 * it is on, and both go through place, which sets the two values before deriving label and curve
 * from them. clear switches it off and empties the curve.
 */
#include "visualizers/AuditionOverlay.h"

#include "ui/MonoTypefaces.h"
#include "visualizers/HoverReadout.h"
#include "visualizers/SpectrumDrawing.h"

#include <algorithm>
#include <cmath>

namespace orvanta
{

namespace
{
constexpr int kLabelKiloHertzDecimals = 1;
constexpr float kLabelFontHeight = 12.0f;

/** The label's two fonts, made at first use and kept until JUCE shuts down
    (a later text-scale change does not resize them). */
class AuditionLabelFonts : private juce::DeletedAtShutdown
{
public:
    static AuditionLabelFonts& get()
    {
        // Created without a lock, so calls must stay on one thread.
        if (instance == nullptr)
            instance = new AuditionLabelFonts();
        return *instance;
    }

    // Resetting the pointer lets a later get() build new fonts instead of returning a deleted
    // object.
    ~AuditionLabelFonts() override { instance = nullptr; }

    const juce::Font measuring = monoFontBold (kLabelFontHeight);
    const juce::Font drawing = monoFontBold (kLabelFontHeight);

private:
    AuditionLabelFonts() = default;
    static inline AuditionLabelFonts* instance = nullptr;
};
} // namespace

float qFromY (float offsetY, float height) noexcept
{
    // The top edge gives kMaxQ and the bottom kMinQ: an offset of 50 in a height of 200 lies three
    // quarters of the way up from kMinQ.
    const float t = juce::jlimit (0.0f, 1.0f, offsetY / height);
    return (1.0f - t) * (FrequencyAudition::kMaxQ - FrequencyAudition::kMinQ) + FrequencyAudition::kMinQ;
}

juce::String formatAuditionLabel (float frequencyHz)
{
    return HoverReadout::formatFrequency (frequencyHz, kLabelKiloHertzDecimals);
}

const juce::Font& FrequencyAudition::labelFont()
{
    return AuditionLabelFonts::get().measuring;
}

const juce::Font& FrequencyAudition::drawingLabelFont()
{
    return AuditionLabelFonts::get().drawing;
}

void FrequencyAudition::begin (juce::Point<float> p, juce::Rectangle<float> plot, const DisplayRange& range)
{
    active = true;
    place (p.x - plot.getX(), p.y - plot.getY(), plot, range);
}

void FrequencyAudition::update (juce::Point<float> p, juce::Rectangle<float> plot, const DisplayRange& range)
{
    if (! active)
        return;

    // A drag beyond the plot holds the edge value. The inner max keeps the upper limit from
    // falling below zero.
    place (juce::jlimit (0.0f, std::max (0.0f, plot.getWidth()), p.x - plot.getX()),
           juce::jlimit (0.0f, std::max (0.0f, plot.getHeight()), p.y - plot.getY()), plot, range);
}

void FrequencyAudition::place (float x, float y, juce::Rectangle<float> plot, const DisplayRange& range)
{
    frequencyHz = range.xToFrequency (x, plot.getWidth());
    q = qFromY (y, plot.getHeight());
    updateLabel();
    rebuildResponseCurve (plot.getWidth(), plot.getHeight(), range);
}

void FrequencyAudition::clear()
{
    active = false;
    responseCurve.clear();
}

void FrequencyAudition::updateLabel()
{
    label = formatAuditionLabel (frequencyHz);
    labelWidth = measureTextWidth (labelFont(), label) + kLabelPadding;
}

void FrequencyAudition::rebuildResponseCurve (float width, float height, const DisplayRange& range)
{
    responseCurve.clear(); // keeps its storage
    responseCurve.startNewSubPath (0.0f, height);

    const float logMin = std::log2 (range.minFreq);
    const float logSpan = std::log2 (range.maxFreq) - logMin;
    const float f0 = frequencyHz;

    for (int i = 0; i < kCurvePoints; ++i)
    {
        // Equal steps in log2 run from minFreq to maxFreq inclusive: for 20 to 20000 Hz, halfway
        // is about 632 Hz. minFreq must be above zero.
        const float f = std::pow (2.0f, (float) i / (float) (kCurvePoints - 1) * logSpan + logMin);
        const float x = range.frequencyToX (f, width);
        // Zero at f0 and symmetric in octaves: 2 * f0 gives 1.5 and f0 / 2 gives -1.5. With q = 1
        // either yields -20 * log10 (3.25), about -10.2 dB.
        const float u = f / f0 - f0 / f;
        const float response = -20.0f * std::log10 (q * q * u * u + 1.0f);
        const float y = spectrum::levelToPaneY (std::max (response, range.minDb), range.minDb, range.maxDb, 0.0f,
                                                height);
        responseCurve.lineTo (x, y);
    }

    // Ends on the bottom edge, where the path began, so closing it encloses the area under the
    // curve.
    responseCurve.lineTo (width, height);
    responseCurve.closeSubPath();
}

} // namespace orvanta
