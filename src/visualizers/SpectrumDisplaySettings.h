#pragma once

#include <juce_graphics/juce_graphics.h>

#include <array>

namespace orvanta
{

/** One guide line: a straight line of the given slope through anchorDb at 1 kHz. */
struct ReferenceLine
{
    float slopeDbPerOct = -3.0f;
    float anchorDb = -30.0f;
    juce::Colour colour;
    juce::String label;
    bool enabled = false;
};

inline constexpr int kMaxReferenceLines = 6;

/** The four guide-line presets, shared with the preferences panel. */
const std::array<ReferenceLine, 4>& referenceLinePresets();

/** Slope 0, anchor -30 dB, the line palette's colour for n and label "Line n+1", enabled. */
ReferenceLine makeDefaultReferenceLine (int n);

/** Level and frequency range of the spectrum. Message thread. */
class IRangeSettings
{
public:
    virtual ~IRangeSettings() = default;

    /** min is kept as given; max becomes at least min + 1. */
    virtual void setDbRange (float minDb, float maxDb) = 0;
    /** min becomes at least 1 Hz; max is the requested top. */
    virtual void setFrequencyRange (float minHz, float maxHz) = 0;
    virtual float getMinDb() const = 0;
    virtual float getMaxDb() const = 0;
    virtual float getMinFrequency() const = 0;
    /** The requested top, not the one in effect. */
    virtual float getMaxFrequency() const = 0;
    virtual void setFollowNyquist (bool follow) = 0;
    virtual bool getFollowNyquist() const = 0;
    /** The top in effect: half the sample rate while following Nyquist (at most 400 kHz). */
    virtual float getDisplayMaxFrequency() const = 0;
};

/** The four trace colours. Nothing is persisted by the setters. */
class IColorSettings
{
public:
    virtual ~IColorSettings() = default;

    virtual void setMidColour (juce::Colour colour) = 0;
    virtual void setSideColour (juce::Colour colour) = 0;
    virtual void setRefMidColour (juce::Colour colour) = 0;
    virtual void setRefSideColour (juce::Colour colour) = 0;
    virtual juce::Colour getMidColour() const = 0;
    virtual juce::Colour getSideColour() const = 0;
    virtual juce::Colour getRefMidColour() const = 0;
    virtual juce::Colour getRefSideColour() const = 0;
};

/** Analysis settings: FFT size, overlap, smoothing, ballistics and tilt. */
class IFftSettings
{
public:
    virtual ~IFftSettings() = default;

    /** 8..16: 256 to 65536 points. */
    virtual void setFftOrder (int order) = 0;
    virtual int getFftOrder() const = 0;
    /** 2..64. */
    virtual void setOverlapFactor (int factor) = 0;
    virtual int getOverlapFactor() const = 0;
    /** 0 off, 1 one-third, 2 one-sixth, 3 one-twelfth octave. */
    virtual void setSmoothingMode (int mode) = 0;
    virtual int getSmoothingMode() const = 0;
    /** 0..1. */
    virtual void setCurveDecay (float decay) = 0;
    virtual float getCurveDecay() const = 0;
    /** -9..9 dB per octave about 1 kHz. */
    virtual void setSlopeDb (float dbPerOctave) = 0;
    virtual float getSlopeDb() const = 0;
};

/** The guide lines. An index outside 0..count-1 makes a setter do nothing and a
    getter return its fallback. */
class IReferenceLineSettings
{
public:
    virtual ~IReferenceLineSettings() = default;

    virtual int getLineCount() const = 0;
    /** 0..6; new slots and freed slots become default lines. */
    virtual void setLineCount (int count) = 0;
    /** The new line's index, or -1 when six lines exist. */
    virtual int addLine() = 0;
    virtual void removeLine (int index) = 0;
    /** -12..12 dB per octave. */
    virtual void setLineSlope (int index, float dbPerOctave) = 0;
    virtual float getLineSlope (int index) const = 0;
    virtual void setLineEnabled (int index, bool enabled) = 0;
    virtual bool isLineEnabled (int index) const = 0;
    virtual void setLineAnchorDb (int index, float anchorDb) = 0;
    virtual float getLineAnchorDb (int index) const = 0;
    virtual void setLineColour (int index, juce::Colour colour) = 0;
    virtual juce::Colour getLineColour (int index) const = 0;
    virtual void setLineLabel (int index, const juce::String& label) = 0;
    virtual juce::String getLineLabel (int index) const = 0;
};

/** Everything the settings file, the editor and the preferences panel set on the
    spectrum. Message thread. */
class ISpectrumDisplaySettings : public IRangeSettings,
                                 public IColorSettings,
                                 public IFftSettings,
                                 public IReferenceLineSettings
{
public:
    /** 0 none, 1 colour-ramp fill, 2 solid (not clamped). */
    virtual void setFillMode (int mode) = 0;
    virtual int getFillMode() const = 0;
    virtual void setHighDpiRendering (bool enabled) = 0;
    virtual void setShowTooltip (bool show) = 0;
    virtual bool getShowTooltip() const = 0;
    virtual void setInterpolation (bool enabled) = 0;
    virtual bool getInterpolation() const = 0;
    virtual void setCurveSimplify (bool enabled) = 0;
    virtual bool getCurveSimplify() const = 0;
    /** 0..2. */
    virtual void setBrightness (float brightness) = 0;
    virtual float getBrightness() const = 0;
    /** 1 linear; any other value logarithmic. */
    virtual void setFrequencyScale (int scale) = 0;
    virtual int getFrequencyScale() const = 0;
    virtual void setSplitView (bool split) = 0;
    virtual bool isSplitView() const = 0;
};

} // namespace orvanta
