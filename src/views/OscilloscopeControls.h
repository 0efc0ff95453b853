#pragma once

#include "visualizers/VisualizerControls.h"

namespace orvanta
{

/** The oscilloscope's controls: those of every two-trace view plus its time
    axis, scale and look. Used by the footer, the shortcuts, the display-state
    restore and the preferences. Message thread. */
class IOscilloscopeControls : public IVisualizerControls
{
public:
    /** Amplitude gain of the traces, clamped to 0.1..5. */
    virtual void setVerticalScale (float scale) = 0;
    /** Index into the divisions "1/16" .. "8bar", clamped to 0..7; clears the capture. */
    virtual void setTimeDivision (int index) = 0;
    virtual float getWindowLengthMs() const = 0;
    /** Start of the window relative to the host's beat grid, in beats, wrapped
        into [0, 32); a non-finite value gives 0. */
    virtual void setTimeOffset (double beats) = 0;
    virtual double getTimeOffset() const = 0;
    /** The host tempo: at least 20; NaN and infinities give 20. */
    virtual void setBpm (double bpm) = 0;
    virtual void setSpectralColoring (bool enabled) = 0;
    virtual bool isSpectralColoring() const = 0;
    /** Primary in the upper half, secondary in the lower half. */
    virtual void setSplitView (bool enabled) = 0;
    virtual bool isSplitView() const = 0;
    /** Off also hides a cursor readout that is shown. */
    virtual void setDbCursorEnabled (bool enabled) = 0;
    virtual bool isDbCursorEnabled() const = 0;
    /** Colour strength of the traces, clamped to 0..2. */
    virtual void setBrightness (float brightness) = 0;
    virtual float getBrightness() const = 0;
};

} // namespace orvanta
